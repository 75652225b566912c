// Runs one DOSBox-X session headless: the npm package "emulators" (DOSBox-X built to
// WebAssembly) under Node.
//
//   node dosbox_x.js FOLDER CONFIG SECONDS [OUTPUT]
//
// The files of FOLDER, subfolders included, make the emulator's working folder, and CONFIG is
// the session's dosbox.conf (its autoexec mounts "." and ends with "echo end-of-session"). When
// the session ends, FOLDER is made to hold what the emulator's folder holds: files made or
// changed are written, files and folders removed are removed. OUTPUT, where given, receives the
// text that DOS wrote to its standard output (the shell's lines among it); "-" is this program's
// own standard output. Exits 0 when the session ended by itself, 124 when it was still running
// after SECONDS, 3 when the emulator itself failed (its WebAssembly code trapped; FOLDER is then
// as it was), 1 when it could not run.
"use strict";

const fs = require("fs");
const path = require("path");

// The last line that the session's autoexec shows, with "echo".
const END_MARKER = "end-of-session";

// The emulator keeps its own settings in this folder of its file system.
const OWN_FOLDER = ".jsdos";

function hostFiles(folder, prefix = "") {
  const entries = [];
  for (const entry of fs.readdirSync(path.join(folder, prefix), { withFileTypes: true })) {
    const relative = path.posix.join(prefix, entry.name);
    if (entry.isDirectory()) {
      entries.push(...hostFiles(folder, relative));
    } else {
      // A buffer of its own: the emulator takes the whole ArrayBuffer behind it, and Node reads
      // small files into slices of one shared pool.
      const contents = new Uint8Array(fs.readFileSync(path.join(folder, relative)));
      entries.push({ path: relative, contents });
    }
  }
  return entries;
}

// Writes the emulator's folder node into the host folder and removes what it no longer holds.
async function copyBack(ci, node, folder, prefix = "") {
  const kept = new Set();
  for (const child of node.nodes || []) {
    if (prefix === "" && child.name === OWN_FOLDER) {
      continue;
    }
    const relative = path.posix.join(prefix, child.name);
    const hostPath = path.join(folder, relative);
    kept.add(child.name);
    if (child.nodes !== null) {
      fs.mkdirSync(hostPath, { recursive: true });
      await copyBack(ci, child, folder, relative);
    } else {
      // The emulator's file may come with the unused end of its storage.
      const contents = await ci.fsReadFile(relative);
      fs.writeFileSync(hostPath, contents.subarray(0, child.size));
    }
  }
  for (const name of fs.readdirSync(path.join(folder, prefix))) {
    if (!kept.has(name)) {
      fs.rmSync(path.join(folder, prefix, name), { recursive: true, force: true });
    }
  }
}

async function main([folder, configPath, seconds, outputPath]) {
  // Opened before the session starts, so that an output that cannot be written fails the run at
  // once. "-" is standard output as it was given, which a path such as /dev/stdout can fail to
  // open again (a terminal of another user).
  let output = null;
  if (outputPath === "-") {
    output = process.stdout.fd;
  } else if (outputPath) {
    output = fs.openSync(outputPath, "a");
  }
  // The package is a browser bundle: it sets a global rather than exporting.
  require("emulators");
  const emulators = globalThis.emulators;
  emulators.pathPrefix = path.dirname(require.resolve("emulators")) + "/";
  // js-dos keeps the emulator running after the shell's "exit", so the session ends when the
  // shell has echoed the marker that closes the autoexec.
  const ended = new Promise((resolve) => {
    emulators
      .dosboxXNode([
        ...hostFiles(folder),
        { dosboxConf: fs.readFileSync(configPath, "utf8"), jsdosConf: { version: "8" } },
      ])
      .then((ci) => {
        let seen = "";
        ci.events().onStdout((text) => {
          if (output !== null) {
            fs.writeSync(output, text);
          }
          seen = (seen + text).slice(-200);
          if (seen.includes(END_MARKER + "\n") || seen.includes(END_MARKER + "\r")) {
            resolve(ci);
          }
        });
      });
  });
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(null), Number(seconds) * 1000);
  });
  const ci = await Promise.race([ended, late]);
  clearTimeout(timer);
  if (ci === null) {
    console.error(`DOSBox-X still ran after ${seconds} s`);
    process.exit(124);
  }
  await copyBack(ci, await ci.fsTree(), folder);
  // Ended here rather than through the emulator's own exit, which under load can trap in the
  // WebAssembly code once the session's work is done.
  process.exit(0);
}

// The emulator's own failure, thrown from its WebAssembly code outside any call of ours.
process.on("uncaughtException", (error) => {
  console.error(`the emulator failed: ${error.message}`);
  process.exit(3);
});

main(process.argv.slice(2)).catch((error) => {
  console.error(error.message);
  process.exit(1);
});
