// Runs one DOSBox-X session headless: the npm package "emulators" (DOSBox-X built to
// WebAssembly) under Node.
//
//   node dosbox_x.js FOLDER CONFIG SECONDS
//
// The files of FOLDER, subfolders included, make the emulator's working folder, and CONFIG is
// the session's dosbox.conf (its autoexec mounts "." and ends with "exit"). When the session
// ends, FOLDER is made to hold what the emulator's folder holds: files made or changed are
// written, files and folders removed are removed. Exits 0 when the session ended by itself,
// 124 when it was still running after SECONDS, 1 when it could not run.
"use strict";

const fs = require("fs");
const path = require("path");

// The emulator keeps its own settings in this folder of its file system.
const OWN_FOLDER = ".jsdos";

function hostFiles(folder, prefix = "") {
  const entries = [];
  for (const entry of fs.readdirSync(path.join(folder, prefix), { withFileTypes: true })) {
    const relative = path.posix.join(prefix, entry.name);
    if (entry.isDirectory()) {
      entries.push(...hostFiles(folder, relative));
    } else {
      entries.push({ path: relative, contents: fs.readFileSync(path.join(folder, relative)) });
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
      fs.writeFileSync(hostPath, await ci.fsReadFile(relative));
    }
  }
  for (const name of fs.readdirSync(path.join(folder, prefix))) {
    if (!kept.has(name)) {
      fs.rmSync(path.join(folder, prefix, name), { recursive: true, force: true });
    }
  }
}

async function main([folder, configPath, seconds]) {
  // The package is a browser bundle: it sets a global rather than exporting.
  require("emulators");
  const emulators = globalThis.emulators;
  emulators.pathPrefix = path.dirname(require.resolve("emulators")) + "/";
  const ended = new Promise((resolve) => {
    emulators
      .dosboxXNode([
        ...hostFiles(folder),
        { dosboxConf: fs.readFileSync(configPath, "utf8"), jsdosConf: { version: "8" } },
      ])
      .then((ci) => {
        if (process.env.DOSBOX_X_LOG) {
          ci.events().onStdout((line) => process.stderr.write(line));
        }
        ci.events().onExit(() => resolve(ci));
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
  const root = await ci.fsTree();
  await copyBack(ci, root, folder);
  process.exit(0);
}

main(process.argv.slice(2)).catch((error) => {
  console.error(error);
  process.exit(1);
});
