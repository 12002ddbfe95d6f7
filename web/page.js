// The page: the world drawn on the canvas, scaled to fill it and crisp, stepped at the player's
// pace of 60 steps a second; the pointer, the wheel and the keys as the desktop window takes
// them; the bar's picker, buttons and files. Everything the world does goes through
// window.siltbox (interface.js).
"use strict";

const stepsPerSecond = 60;
// More steps than this in one frame are dropped rather than caught up, as a slow frame would
// otherwise make the next one slower still.
const mostStepsAFrame = 4;
const largestBrush = 50;

const $ = (id) => document.getElementById(id);

function say(text) {
  $("status").textContent = text;
}

// The bar's picker: every material by its group, then the tools that change cells; typing in the
// box beside it narrows it to the names that hold the text, and takes the first of them.
function makePicker(silt) {
  for (const group of silt.groups) {
    const options = document.createElement("optgroup");
    options.label = group;
    for (const m of silt.materials.filter((entry) => entry.group === group)) {
      options.append(new Option(m.name.replace(/-/g, " "), m.name));
    }
    if (group === "tools") {
      for (const tool of ["heat", "cool", "ignite"]) {
        options.append(new Option(tool, tool));
      }
    }
    if (options.children.length > 0) {
      $("material").append(options);
    }
  }
  const choose = (name) => {
    $("material").value = name;
    silt.choose(name);
  };
  $("material").addEventListener("change", () => silt.choose($("material").value));
  $("find").addEventListener("input", () => {
    const text = $("find").value.trim().toLowerCase();
    let first = null;
    for (const option of $("material").querySelectorAll("option")) {
      option.hidden = !option.textContent.includes(text);
      first = first || (option.hidden ? null : option);
    }
    if (first) {
      choose(first.value);
    }
  });
  return choose;
}

// The world on the canvas, and the way between the page's points and the cells.
function makeView(silt) {
  const canvas = $("world");
  const context = canvas.getContext("2d");
  const picture = document.createElement("canvas");
  const pictureContext = picture.getContext("2d");
  let drawn = null;

  // Where the world lies on the canvas, in the canvas's own pixels: the largest whole multiple
  // of the cells that fits, or any smaller scale below one pixel a cell, centred.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(canvas.clientWidth * ratio);
    const height = Math.round(canvas.clientHeight * ratio);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    let scale = Math.min(width / silt.columns, height / silt.rows);
    if (scale >= 1) {
      scale = Math.floor(scale);
    }
    const w = silt.columns * scale;
    const h = silt.rows * scale;
    return { ratio, scale, left: Math.floor((width - w) / 2), top: Math.floor((height - h) / 2), w, h };
  }

  return {
    canvas,
    draw(heat) {
      const place = layout();
      if (picture.width !== silt.columns || picture.height !== silt.rows) {
        picture.width = silt.columns;
        picture.height = silt.rows;
      }
      pictureContext.putImageData(new ImageData(silt.texels(heat), silt.columns, silt.rows), 0, 0);
      // Around the world, a grey apart from the black of its air.
      context.fillStyle = "#2a2a2a";
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.imageSmoothingEnabled = false;
      context.drawImage(picture, place.left, place.top, place.w, place.h);
      drawn = place;
    },
    // The cell under a point of the page, on the world or off it.
    cellAt(clientX, clientY) {
      const place = drawn || layout();
      const box = canvas.getBoundingClientRect();
      const x = ((clientX - box.left) * place.ratio - place.left) / place.scale;
      const y = ((clientY - box.top) * place.ratio - place.top) / place.scale;
      return [Math.floor(x), Math.floor(y)];
    },
    // The point of the page at the middle of a cell.
    pointOf(x, y) {
      const place = drawn || layout();
      const box = canvas.getBoundingClientRect();
      return {
        x: box.left + (place.left + (x + 0.5) * place.scale) / place.ratio,
        y: box.top + (place.top + (y + 0.5) * place.scale) / place.ratio,
      };
    },
  };
}

// The frame loop: the steps the pace has made due, a brush held still painting on, the picture.
function makePlayer(silt, view) {
  const player = { paused: false, heat: false, held: null, frames: [] };
  let due = 0;
  let last = null;
  function frame(now) {
    if (last !== null && !player.paused) {
      due = Math.min(due + ((now - last) * stepsPerSecond) / 1000, mostStepsAFrame);
      const steps = Math.floor(due);
      due -= steps;
      silt.step(steps);
    }
    last = now;
    // A brush held still goes on painting, as the window's does each frame.
    if (player.held) {
      silt.move(...player.held);
    }
    view.draw(player.heat);
    player.frames.push(now);
    while (player.frames.length > 0 && now - player.frames[0] > 1000) {
      player.frames.shift();
    }
    requestAnimationFrame(frame);
  }
  player.start = () => requestAnimationFrame(frame);
  player.pause = (on) => {
    player.paused = on;
    $("pause").textContent = on ? "Resume" : "Pause";
  };
  player.stepOnce = () => {
    if (player.paused) {
      silt.step(1);
    }
  };
  player.heatView = (on) => {
    player.heat = on;
    $("heat").checked = on;
  };
  return player;
}

// The pointer: the left button paints (with Shift a line, Ctrl a rectangle, both a fill), the
// right one erases, the middle one picks the material under it; the wheel sizes the brush.
function bindPointer(silt, view, player, choose, setBrush) {
  const canvas = view.canvas;
  let stroke = false;
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  canvas.addEventListener("pointerdown", (event) => {
    const [x, y] = view.cellAt(event.clientX, event.clientY);
    if (event.button === 1) {
      const cell = silt.cellAt(x, y);
      if (cell) {
        choose(cell.material);
      }
      event.preventDefault();
      return;
    }
    if (event.button !== 0 && event.button !== 2) {
      return;
    }
    canvas.setPointerCapture(event.pointerId);
    const ctrl = event.ctrlKey || event.metaKey;
    const erase = event.button === 2;
    silt.press(x, y, { shift: event.shiftKey, ctrl, erase });
    stroke = erase || !(event.shiftKey || ctrl);
    player.held = stroke ? [x, y] : null;
  });
  canvas.addEventListener("pointermove", (event) => {
    const [x, y] = view.cellAt(event.clientX, event.clientY);
    if (event.buttons & 3) {
      silt.move(x, y);
      if (stroke) {
        player.held = [x, y];
      }
      return;
    }
    const cell = silt.cellAt(x, y);
    if (cell) {
      say(`${cell.material} at ${x},${y}: ${cell.temperature.toFixed(1)} degrees`);
    }
  });
  canvas.addEventListener("pointerup", (event) => {
    const [x, y] = view.cellAt(event.clientX, event.clientY);
    silt.release(x, y);
    player.held = null;
    stroke = false;
  });
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    $("size").value = Number($("size").value) + (event.deltaY < 0 ? 1 : -1);
    setBrush();
    say(`brush size ${$("size").value}`);
  }, { passive: false });
}

// The keys, as the desktop window's, and the bar's buttons that do the same.
function bindKeys(silt, player, files) {
  const toggleShape = () => {
    $("shape").value = $("shape").value === "round" ? "square" : "round";
    $("shape").dispatchEvent(new Event("change"));
  };
  const toggleReplace = () => {
    $("replace").checked = !$("replace").checked;
    silt.setReplace($("replace").checked);
  };
  document.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement) {
      return;
    }
    const ctrl = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    const plain = !ctrl && !event.shiftKey && !event.altKey;
    const act = { " ": () => player.pause(!player.paused), f: player.stepOnce }[key] ||
      (ctrl && {
        z: () => say(event.shiftKey ? silt.redo() : silt.undo()),
        y: () => say(silt.redo()),
        s: files.save,
        n: files.newWorld,
      }[key]) ||
      (plain && { t: () => player.heatView(!player.heat), b: toggleShape, r: toggleReplace }[key]);
    if (act) {
      event.preventDefault();
      act();
    }
  });
  $("pause").addEventListener("click", () => player.pause(!player.paused));
  $("step").addEventListener("click", player.stepOnce);
  $("undo").addEventListener("click", () => say(silt.undo()));
  $("redo").addEventListener("click", () => say(silt.redo()));
  $("heat").addEventListener("change", () => player.heatView($("heat").checked));
  $("replace").addEventListener("change", () => silt.setReplace($("replace").checked));
  // A clicked button gives the focus back, so that Space after it pauses rather than clicks again.
  for (const button of document.querySelectorAll("button")) {
    button.addEventListener("click", () => button.blur());
  }
}

// New worlds, and scenes saved as a download and opened by the file chooser or a drop.
function makeFiles(silt) {
  const files = {
    newWorld() {
      const seed = crypto.getRandomValues(new Uint32Array(1))[0];
      try {
        silt.newWorld(Number($("columns").value), Number($("rows").value), $("rules").value, seed);
        say(`a new world of ${silt.columns} by ${silt.rows} cells, ${silt.rules} rules`);
      } catch (error) {
        say(error.message);
      }
    },
    save() {
      const now = new Date();
      const two = (n) => String(n).padStart(2, "0");
      const name = `siltbox-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
        `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.silt`;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([silt.save()], { type: "application/octet-stream" }));
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      say(`saved ${name}`);
    },
    async open(file) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      try {
        silt.open(bytes);
        say(`opened ${file.name}: ${silt.columns} by ${silt.rows} cells, ${silt.rules} rules`);
      } catch (error) {
        say(`cannot open scene ${file.name}: ${error.message}`);
      }
    },
  };
  $("new").addEventListener("click", files.newWorld);
  $("save").addEventListener("click", files.save);
  $("open").addEventListener("change", () => {
    if ($("open").files.length > 0) {
      files.open($("open").files[0]);
      $("open").value = "";
    }
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dropping");
    if (event.dataTransfer.files.length > 0) {
      files.open(event.dataTransfer.files[0]);
    }
  });
  return files;
}

window.siltboxReady.then((silt) => {
  const choose = makePicker(silt);
  const setBrush = () => {
    const size = Math.min(largestBrush, Math.max(1, Math.round(Number($("size").value)) || 1));
    $("size").value = size;
    silt.setBrush($("shape").value, size);
  };
  $("size").addEventListener("change", setBrush);
  $("shape").addEventListener("change", setBrush);
  const view = makeView(silt);
  const player = makePlayer(silt, view);
  const files = makeFiles(silt);
  bindPointer(silt, view, player, choose, setBrush);
  bindKeys(silt, player, files);

  // What the page's own tests and a user's script ask of the page itself.
  window.siltboxPage = {
    pause: player.pause,
    get paused() { return player.paused; },
    // The frames drawn in the last second.
    get framesPerSecond() { return player.frames.length; },
    pointOf: view.pointOf,
  };

  choose("sand");
  setBrush();
  files.newWorld();
  player.start();
});
