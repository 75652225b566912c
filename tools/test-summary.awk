# The one reader of CTest's results for tools/check: CTest's JUnit report of a build's tests
# (test-report.xml in the build folder). It prints all that each failed entry printed, then the
# summary: how many entries passed, were skipped and failed; each entry that was skipped in part
# or as a whole, with the tests of it that were skipped and why; the entries that failed; and
# the entries that this build leaves out, with why (tests-left-out.txt). The counts go to
# test-totals.txt (passed, skipped, failed) and each skipped entry's causes, one a line, to
# skip-causes.txt, for the lines that end the check. In awk, which every Debian system has, so
# that the summary holds where Python is not installed.
#
# Usage: awk -v folder=BUILD_FOLDER -f tools/test-summary.awk
#
# CTest writes each tag's attributes on one line and escapes <, >, & and " in what a test
# printed, so a < in the report always opens a tag; the report is read a line at a time, since
# what a test printed may be many megabytes.

BEGIN {
  report = folder "/test-report.xml"
  while ((got = (getline line < report)) > 0) read_line(line)
  if (got < 0 || !ended) {
    print "   CTest gave no report: see its output, " folder "/test-output.log"
    exit
  }
  close(report)
  summarize()
}

# What a test printed, as it printed it.
function unescape(s) {
  gsub(/&lt;/, "<", s)
  gsub(/&gt;/, ">", s)
  gsub(/&quot;/, "\"", s)
  gsub(/&apos;/, "'", s)
  gsub(/&amp;/, "\\&", s)
  return s
}

function attribute(tag, key) {
  if (!match(tag, "[ \t]" key "=\"[^\"]*\"")) return ""
  return unescape(substr(tag, RSTART + length(key) + 3, RLENGTH - length(key) - 4))
}

function read_line(rest, i) {
  while (1) {
    if (in_tag) {
      i = index(rest, ">")
      if (!i) {
        tag = tag rest " "
        return
      }
      tag = tag substr(rest, 1, i)
      rest = substr(rest, i + 1)
      in_tag = 0
      on_tag(tag)
      continue
    }
    i = index(rest, "<")
    if (!i) {
      if (in_output) {
        printed(partial rest)
        partial = ""
      }
      return
    }
    if (in_output) partial = partial substr(rest, 1, i - 1)
    rest = substr(rest, i)
    in_tag = 1
    tag = ""
  }
}

function on_tag(tag) {
  if (tag ~ /^<testcase[ \t>]/) {
    name = attribute(tag, "name")
    status = attribute(tag, "status")
    kind = status == "run" ? "passed" : "failed"
    lines = 0
    ran = ""
    split("", seen)
  } else if (tag ~ /^<skipped[ \t\/>]/) {
    # A skip, told by the entry's exit code or its output, from an entry that CTest could not
    # start at all (no such program, a fixture that failed), which it counts as failed.
    message = attribute(tag, "message")
    if (status == "notrun" &&
        (message ~ /^SKIP_RETURN_CODE=/ || message == "SKIP_REGULAR_EXPRESSION_MATCHED"))
      kind = "skipped"
  } else if (tag ~ /^<system-out>/) {
    in_output = 1
    partial = ""
    lines_printed = 0
    if (kind == "failed") print "== " name " failed; all that it printed:"
  } else if (tag ~ /^<\/system-out>/) {
    if (partial != "") printed(partial)
    if (kind == "failed" && !lines_printed) print "   (nothing)"
    in_output = 0
  } else if (tag ~ /^<\/testcase>/) {
    if (kind == "passed") passed++
    else if (kind == "failed") failed_names[failed++] = name
    else skipped_entry()
  } else if (tag ~ /^<\/testsuite>/) {
    ended = 1
  }
}

# A line that the entry printed: shown where it failed; where it was skipped, its skipped tests
# as run_suite.py and the checks print them, "skipped ENTRY.TEST: WHY" or, for an entry skipped
# as a whole, "skipped ENTRY: WHY" or "skipped: WHY", each once and without the entry's name; and
# how many tests it ran, where it says.
function printed(line) {
  line = unescape(line)
  lines_printed++
  if (kind == "failed") print line
  if (kind != "skipped") return
  if (line ~ /^Ran [0-9]+ tests? in /) {
    split(line, word, " ")
    ran = word[2] + 0
  }
  if (substr(line, 1, 9) == "skipped: ") line = "skipped " name substr(line, 8)
  if (substr(line, 1, 8) != "skipped ") return
  line = substr(line, 9)
  if (substr(line, 1, length(name) + 1) == name ".") line = substr(line, length(name) + 2)
  else if (substr(line, 1, length(name) + 2) == name ": ") line = substr(line, length(name) + 1)
  if (line in seen) return
  seen[line] = 1
  skip_lines[++lines] = line
}

function cause(line, i) {
  i = index(line, ": ")
  return i ? substr(line, i + 2) : line
}

function skipped_entry(i, shown, reasons, reason, why, counted) {
  skipped++
  if (!lines) skip_lines[++lines] = ": it gave no reason"
  reasons = 0
  split("", counted)
  for (i = 1; i <= lines; i++) {
    shown = shown "\n      " skip_lines[i]
    why = cause(skip_lines[i])
    if (why in counted) continue
    counted[why] = 1
    reason[++reasons] = why
    causes = causes why "\n"
  }
  if (ran != "" && ran > lines)
    shown = "   " name ": " lines " of its " ran " tests skipped, the other " (ran - lines) \
            " passed:" shown
  else if (reasons == 1) shown = "   " name ": skipped as a whole: " reason[1]
  else shown = "   " name ": skipped as a whole:" shown
  skips_shown = skips_shown shown "\n"
}

function summarize(left_out, line, tab, why, whys, names, left_count, left_count_whys, what, i,
                   out) {
  left_out = folder "/tests-left-out.txt"
  while ((getline line < left_out) > 0) {
    tab = index(line, "\t")
    why = substr(line, tab + 1)
    if (!tab || why == "") continue
    if (why in names) names[why] = names[why] ", " substr(line, 1, tab - 1)
    else {
      whys[++left_count_whys] = why
      names[why] = substr(line, 1, tab - 1)
    }
    left_count++
  }
  what = left_count ? "every test but those of the " left_count " entries left out of this " \
                      "build (below)" : "every test"
  print "   " (passed + skipped + failed) " CTest entries (each GoogleTest case, each class of " \
        "system tests and each check is one) hold " what ": " (passed + 0) " passed, " \
        (skipped + 0) " skipped in part or whole, " (failed + 0) " failed"
  out = folder "/test-totals.txt"
  print passed + 0, skipped + 0, failed + 0 > out
  close(out)
  printf "%s", skips_shown
  out = folder "/skip-causes.txt"
  printf "%s", causes > out
  close(out)
  for (i = 0; i < failed; i++) print "   " failed_names[i] ": failed"
  if (left_count_whys) print "   left out of this build:"
  for (i = 1; i <= left_count_whys; i++) print "      " names[whys[i]] ": " whys[i]
}
