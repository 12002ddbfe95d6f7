// The script interface of the page's world: once window.siltboxReady resolves, window.siltbox
// makes new worlds, opens and saves scene files, makes the command line's edits and steps, as
// `siltbox --steps` does. The page itself (page.js) draws and takes the pointer through it too.
"use strict";

(function () {
  // The material panel's groups, in the catalogue's order of them.
  const groupNames = ["solids", "powders", "liquids", "gases", "fire and fuel", "life", "tools"];
  const ruleNames = ["classic", "natural"];
  const cellTools = ["heat", "cool", "ignite"];

  function makeInterface(module) {
    const c = module;
    const materials = [];
    const byName = new Map();
    for (let k = 0; k < c._silt_material_count(); k++) {
      const color = c._silt_material_color(k) >>> 0;
      const entry = {
        id: k,
        name: c.UTF8ToString(c._silt_material_name(k)),
        group: groupNames[c._silt_material_group(k)],
        color: [color >>> 24, (color >>> 16) & 255, (color >>> 8) & 255],
      };
      materials.push(entry);
      byName.set(entry.name, entry);
    }

    function material(name) {
      const entry = byName.get(name);
      if (!entry) {
        throw new Error(`no material is called ${JSON.stringify(name)}: ` +
          `the materials are ${materials.map((m) => m.name).join(" ")}`);
      }
      return entry.id;
    }
    function whole(value, what) {
      if (!Number.isInteger(value)) {
        throw new Error(`${what} wants a whole number, not ${JSON.stringify(value)}`);
      }
      return value;
    }
    function edit(kind, what, name, x0, y0, x1, y1, size) {
      const made = c._silt_edit(kind, material(name), whole(x0, what), whole(y0, what),
        whole(x1, what), whole(y1, what), whole(size, what));
      if (!made) {
        throw new Error(`${what} at cell ${x0},${y0}` + (kind === 1 || kind === 2 ? ` to ${x1},${y1}` : "") +
          ` lies outside the world of ${c._silt_columns()} by ${c._silt_rows()} cells` +
          (size < 1 ? `, or its size ${size} is less than 1` : ""));
      }
    }
    function message() {
      return c.UTF8ToString(c._silt_message());
    }

    return {
      materials,
      groups: groupNames,
      get columns() { return c._silt_columns(); },
      get rows() { return c._silt_rows(); },
      get rules() { return ruleNames[c._silt_rules()]; },
      get stepCount() { return c._silt_step_count(); },

      // A new, empty world, as --size COLUMNSxROWS --rules RULES --seed SEED.
      newWorld(columns, rows, rules = "natural", seed = 0) {
        const r = ruleNames.indexOf(rules);
        if (r < 0) {
          throw new Error(`the rules are classic or natural, not ${JSON.stringify(rules)}`);
        }
        if (!Number.isInteger(seed) || seed < 0 || seed > 4294967295) {
          throw new Error(`the seed is a whole number from 0 to 4294967295, not ${seed}`);
        }
        if (!c._silt_new_world(whole(columns, "newWorld"), whole(rows, "newWorld"), r, seed >>> 0)) {
          throw new Error(`a world is 1 to 576 columns by 1 to 288 rows, not ${columns} by ${rows}`);
        }
      },
      // Opens a scene file's bytes; refused, it throws the reason and the world stays.
      open(bytes) {
        if (!(bytes instanceof Uint8Array)) {
          throw new Error("open wants the scene file's bytes as a Uint8Array");
        }
        const at = c._malloc(Math.max(bytes.length, 1));
        c.HEAPU8.set(bytes, at);
        const opened = c._silt_open(at, bytes.length);
        c._free(at);
        if (!opened) {
          throw new Error(message());
        }
      },
      // The world as a scene file's bytes.
      save() {
        c._silt_save();
        return c.HEAPU8.slice(c._silt_saved(), c._silt_saved() + c._silt_saved_size());
      },
      step(n = 1) {
        c._silt_step(whole(n, "step"));
      },
      // The command line's edits: --paint, --line, --rect and --fill.
      paint(name, x, y, size) { edit(0, "paint", name, x, y, x, y, size); },
      line(name, x0, y0, x1, y1, size) { edit(1, "line", name, x0, y0, x1, y1, size); },
      rect(name, x0, y0, x1, y1) { edit(2, "rect", name, x0, y0, x1, y1, 1); },
      fill(name, x, y) { edit(3, "fill", name, x, y, x, y, 1); },
      undo() { c._silt_undo(); return message(); },
      redo() { c._silt_redo(); return message(); },

      // The player's tools, as the page's pointer uses them: a material or a cell tool (heat,
      // cool, ignite), the brush (square or round, and its size), and replace.
      choose(name) {
        const tool = cellTools.indexOf(name);
        if (tool >= 0) {
          c._silt_choose_cell_tool(tool);
        } else {
          c._silt_choose_material(material(name));
        }
      },
      setBrush(shape, size) { c._silt_set_brush(shape === "round" ? 1 : 0, size); },
      setReplace(on) { c._silt_set_replace(on ? 1 : 0); },
      press(x, y, how = {}) {
        c._silt_press(x, y, how.shift ? 1 : 0, how.ctrl ? 1 : 0, how.erase ? 1 : 0);
      },
      move(x, y) { c._silt_move(x, y); },
      release(x, y) { c._silt_release(x, y); },

      // The cells' colours, four bytes (red, green, blue, alpha) a cell, row by row: a view of
      // the module's memory, good until the next call into it.
      texels(heat = false) {
        const at = c._silt_texels(heat ? 1 : 0);
        return new Uint8ClampedArray(c.HEAPU8.buffer, at, c._silt_columns() * c._silt_rows() * 4);
      },
      // What lies at a cell: its material's name and temperature, or null off the world.
      cellAt(x, y) {
        const k = c._silt_cell_material(x, y);
        return k < 0 ? null : { material: materials[k].name, temperature: c._silt_cell_temperature(x, y) };
      },
    };
  }

  window.siltboxReady = createSiltbox().then((module) => {
    window.siltbox = makeInterface(module);
    return window.siltbox;
  });
})();
