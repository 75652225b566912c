/*
 * Holds fits_dos_names to a table of paths, where one overlong part, directory or file name, makes
 * the whole path unfit.
 */
#include "platform/dos/dos_name.h"

#include <gtest/gtest.h>

namespace mkdrive {
namespace {

TEST(DosNameTest, EveryPartOfThePathAsDosKeepsIt) {
  const struct {
    const char* name;
    // LONGNAME9 has nine letters where eight fit, and EXTE four after a dot where three fit.
    bool fits;
  } kCases[] = {
      {"EIGHTCHR.adf", true},
      {"LONGNAME9.adf", false},
      {"A.B.adf", true},  // DOS refuses a second dot itself
      {"D.EXTE.adf", false},
      {"C:\\EIGHTCHR\\EIGHTCHR.adf", true},
      {"C:\\LONGDIREC\\X.adf", false},
      {"LONGDIREC/X.adf", false},
      {"X:LONGNAME9.adf", false},
      {"..\\..\\EIGHTCHR.adf", true},
      {"EIGHTCHR\\.\\X.adf", true},
      {".adf", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(fits_dos_names(c.name), c.fits) << c.name;
  }
}

}  // namespace
}  // namespace mkdrive
