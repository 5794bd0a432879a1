// The interactive puzzle player. A page calls
//   $("#QuorlexPuz").Quorlex(CrosswordPuzzleData, null, {SUBMIT: "...", SAVE: "..."});
// with the applet settings document (settings and the puzzle in the program's
// XML format) as text. The player draws the grid with Raphael, takes typing
// for crossword, coded and sudoku grids and drags for word searches, and
// offers the buttons the settings ask for. Every text of the document is
// shown as text, never as markup; addresses other than http, https and
// relative ones are not followed.
(function ($) {
    "use strict";

    var SOLVED_KEY = "QuorlexState:";
    var clueBoxes = 0; // clue lists on the page, for their own scroll bar styles

    function kids(el, name) {
        var out = [];
        if (!el) return out;
        for (var n = el.firstChild; n; n = n.nextSibling)
            if (n.nodeType === 1 && (!name || n.localName === name)) out.push(n);
        return out;
    }
    function kid(el, name) {
        return kids(el, name)[0] || null;
    }
    function str(el, name, def) {
        if (!el || !el.hasAttribute(name)) return def;
        return el.getAttribute(name);
    }
    function num(el, name, def) {
        var v = parseInt(str(el, name, ""), 10);
        return isNaN(v) ? def : v;
    }
    function bool(el, name, def) {
        var v = str(el, name, null);
        return v === null ? def : v === "true";
    }
    function colour(el, name, def) {
        var v = str(el, name, "");
        return /^#[0-9a-fA-F]{6}$/.test(v) ? v : def;
    }
    function range(s) {
        var m = /^\s*(\d+)(?:\s*-\s*(\d+))?\s*$/.exec(s || "");
        if (!m) return null;
        var a = parseInt(m[1], 10), b = m[2] ? parseInt(m[2], 10) : a;
        return [a, b];
    }
    // http, https and relative addresses; anything else gives "".
    function safeUrl(u) {
        u = $.trim(u || "");
        if (!u || /[\u0000-\u001f\u007f\\]/.test(u)) return "";
        var m = /^([A-Za-z][A-Za-z0-9+.\-]*):/.exec(u);
        if (!m) return u.indexOf("//") === 0 ? "" : u;
        return /^https?:\/\/./i.test(u) ? u : "";
    }
    function textOf(el) {
        return el ? el.textContent : "";
    }
    // Relative luminance and contrast of two "#rrggbb" colours, as the
    // accessibility guidelines measure them.
    function luminance(hex) {
        var v = parseInt(hex.slice(1), 16);
        return [v >> 16, (v >> 8) & 255, v & 255].map(function (c) {
            c /= 255;
            return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
        }).reduce(function (sum, c, i) { return sum + c * [0.2126, 0.7152, 0.0722][i]; }, 0);
    }
    function contrast(a, b) {
        var la = luminance(a), lb = luminance(b);
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
    }
    // "#rgb" written out as "#rrggbb"; other texts as they are.
    function longHex(colour) {
        var short = /^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$/.exec(colour);
        return short ? "#" + short[1] + short[1] + short[2] + short[2] + short[3] + short[3] : colour;
    }
    // Black or white, whichever reads better on fill: one of them always
    // reaches 4.5 : 1.
    function textOn(fill) {
        fill = longHex(fill);
        if (!/^#[0-9a-fA-F]{6}$/.test(fill)) return "#000000";
        return contrast("#000000", fill) >= contrast("#ffffff", fill) ? "#000000" : "#ffffff";
    }
    // The letter colour as it stays readable on fill (at least 4.5 : 1):
    // as it is when it is, else taken towards black on a light fill or
    // white on a dark one, so that a marked letter keeps its hue as far as
    // it can.
    function readableOn(colour, fill) {
        colour = longHex(colour);
        fill = longHex(fill);
        if (!/^#[0-9a-fA-F]{6}$/.test(colour) || !/^#[0-9a-fA-F]{6}$/.test(fill) || contrast(colour, fill) >= 4.5)
            return colour;
        var towards = luminance(fill) > 0.179 ? 0 : 255;
        var v = parseInt(colour.slice(1), 16), rgb = [v >> 16, (v >> 8) & 255, v & 255];
        for (var step = 1; step <= 10; step++) {
            var mixed = "#" + rgb.map(function (c) {
                var m = Math.round(c + (towards - c) * step / 10);
                return (m < 16 ? "0" : "") + m.toString(16);
            }).join("");
            if (contrast(mixed, fill) >= 4.5) return mixed;
        }
        return towards ? "#ffffff" : "#000000";
    }
    var measureCanvas = null;
    function textWidth(text, size) {
        if (!measureCanvas) measureCanvas = document.createElement("canvas").getContext("2d");
        measureCanvas.font = size + "px Arial, Helvetica, sans-serif";
        return measureCanvas.measureText(text).width;
    }
    // The lines of a text wrapped at blanks to width at a font size; a word
    // wider than the width is cut between its letters.
    function wrapText(text, width, size) {
        var out = [];
        text.split("\n").forEach(function (given) {
            var line = "";
            given.split(/\s+/).filter(function (w) { return w; }).forEach(function (word) {
                var joined = line ? line + " " + word : word;
                if (textWidth(joined, size) <= width) { line = joined; return; }
                if (line) out.push(line);
                line = "";
                while (textWidth(word, size) > width && word.length > 1) {
                    var n = 1;
                    while (n < word.length && textWidth(word.slice(0, n + 1), size) <= width) n++;
                    out.push(word.slice(0, n));
                    word = word.slice(n);
                }
                line = word;
            });
            out.push(line);
        });
        return out;
    }
    // The smallest font a clue square's text is drawn at, in pixels.
    var MIN_CLUE_FONT = 7;
    function same(a, b) {
        return (a || "").toUpperCase() === (b || "").toUpperCase();
    }

    function Player(host, data, options) {
        this.host = $(host);
        this.options = options || {};
        var doc = new DOMParser().parseFromString(String(data), "application/xml");
        if (doc.getElementsByTagName("parsererror").length > 0 || !doc.documentElement) {
            this.host.empty().append($("<p class='QxError'>").text("No se pudo leer el rompecabezas."));
            return;
        }
        this.doc = doc;
        this.read();
        this.build();
        this.restore();
        this.redraw();
        if (this.timer && this.timer.startOnLoad) this.startTimer();
    }

    Player.prototype.read = function () {
        var root = this.doc.documentElement;
        var set = kid(root, "applet-settings");
        this.set = set;
        var puz = kid(root, "rectangular-puzzle");
        this.puzzleTitle = textOf(kid(kid(puz, "metadata"), "title"));
        this.alphabet = str(puz, "alphabet", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        var kind = kid(puz, "crossword") || kid(puz, "coded") || kid(puz, "sudoku") || kid(puz, "word-search");
        this.kind = kind ? kind.localName : "crossword";
        if (this.kind === "sudoku") {
            var grid0 = kid(kind, "grid");
            var n = num(grid0, "width", 9), digits = "";
            for (var d = 1; d <= n; d++) digits += d < 10 ? String(d) : String.fromCharCode(55 + d);
            if (!str(puz, "alphabet", "")) this.alphabet = digits;
        }
        var grid = kid(kind, "grid");
        this.cols = num(grid, "width", 0);
        this.rows = num(grid, "height", 0);
        this.cells = {};
        var self = this;
        kids(grid, "cell").forEach(function (c) {
            var xr = range(str(c, "x", "")), yr = range(str(c, "y", ""));
            if (!xr || !yr) return;
            for (var x = xr[0]; x <= xr[1]; x++)
                for (var y = yr[0]; y <= yr[1]; y++) {
                    var type = str(c, "type", "letter");
                    self.cells[x + "," + y] = {
                        x: x, y: y, type: type,
                        solution: str(c, "solution", ""),
                        number: str(c, "number", ""),
                        hint: bool(c, "hint", false),
                        leftBar: bool(c, "left-bar", false),
                        topBar: bool(c, "top-bar", false),
                        circle: str(c, "background-shape", "") === "circle",
                        // A clue square's own colours, where the setter gave
                        // it some.
                        background: type === "clue" ? colour(c, "background-color", "") : "",
                        foreground: type === "clue" ? colour(c, "foreground-color", "") : "",
                        // A clue square's clues (a "\\n" in a text is a line
                        // break) and the arrows drawn in a letter square.
                        fontLines: parseFloat(str(c, "clue-font-lines", "")) || 0,
                        bands: [],
                        clues: type === "clue" ? kids(c, "clue").map(function (cl) {
                            return { text: textOf(cl).split("\\n").join("\n"), word: str(cl, "word", "") };
                        }) : [],
                        arrows: kids(c, "arrow").map(function (a) {
                            return { from: str(a, "from", ""), to: str(a, "to", "") };
                        }),
                        value: "", pencil: false, wrong: false
                    };
                }
        });
        // A letter given in a coded puzzle stands in every cell of its
        // number, all of them given.
        var givenCodes = {};
        for (var k in this.cells) {
            var cell = this.cells[k];
            if (cell.type === "letter" && cell.hint && cell.number && cell.solution && this.kind === "coded")
                givenCodes[cell.number] = cell.solution;
        }
        for (var k2 in this.cells) {
            var lc = this.cells[k2];
            if (lc.type !== "letter") continue;
            if (lc.number && givenCodes.hasOwnProperty(lc.number) && this.kind === "coded") {
                lc.hint = true;
                if (!lc.solution) lc.solution = givenCodes[lc.number];
            }
            if (lc.hint) lc.value = lc.solution;
        }
        this.words = {};
        this.keywords = [];
        kids(kind, "word").forEach(function (w) {
            var keys = [];
            var xr = range(str(w, "x", "")), yr = range(str(w, "y", ""));
            if (xr && yr) {
                var len = Math.max(xr[1] - xr[0], yr[1] - yr[0], xr[0] - xr[1], yr[0] - yr[1]) + 1;
                var dx = xr[1] > xr[0] ? 1 : xr[1] < xr[0] ? -1 : 0;
                var dy = yr[1] > yr[0] ? 1 : yr[1] < yr[0] ? -1 : 0;
                for (var i = 0; i < len; i++) keys.push((xr[0] + dx * i) + "," + (yr[0] + dy * i));
            }
            kids(w, "cells").forEach(function (c) {
                var cx = range(str(c, "x", "")), cy = range(str(c, "y", ""));
                if (!cx || !cy) return;
                for (var x = cx[0]; x <= cx[1]; x++)
                    for (var y = cy[0]; y <= cy[1]; y++) keys.push(x + "," + y);
            });
            var word = { id: str(w, "id", ""), keys: keys, solution: str(w, "solution", ""), found: false,
                         across: keys.length < 2 || keys[0].split(",")[1] === keys[1].split(",")[1] };
            self.words[word.id] = word;
            if (bool(w, "keyword", false) || self.kind === "word-search") self.keywords.push(word);
        });
        this.clueLists = [];
        kids(kind, "clues").forEach(function (list) {
            var entry = { title: textOf(kid(list, "title")), clues: [] };
            kids(list, "clue").forEach(function (c) {
                entry.clues.push({
                    word: str(c, "word", ""), number: str(c, "number", ""), format: str(c, "format", ""),
                    hintUrl: safeUrl(str(c, "hint-url", "")), text: textOf(c)
                });
            });
            self.clueLists.push(entry);
        });
        // The clues of clue squares, in reading order: they are read in
        // their squares, so the lists leave out the words they clue (a
        // grid of clue squares has no numbers to list them by).
        this.squareClues = [];
        var squareWords = {};
        for (var sy = 1; sy <= this.rows; sy++)
            for (var sx = 1; sx <= this.cols; sx++) {
                var sc = this.cells[sx + "," + sy];
                if (!sc || sc.type !== "clue") continue;
                sc.clues.forEach(function (cl) {
                    if (!cl.word) return;
                    self.squareClues.push(cl);
                    squareWords[cl.word] = true;
                });
            }
        if (this.squareClues.length) {
            this.clueLists = this.clueLists.map(function (l) {
                return { title: l.title, clues: l.clues.filter(function (c) { return !squareWords[c.word]; }) };
            }).filter(function (l) { return l.clues.length > 0; });
        }

        // Settings, with the player's defaults where the document is silent.
        var s = set;
        this.width = num(s, "width", 400);
        this.height = num(s, "height", 400);
        this.scrollWidth = num(s, "scroll-width", 0);
        this.scrollHeight = num(s, "scroll-height", 0);
        this.showAlphabet = bool(s, "show-alphabet", false) || this.kind === "coded";
        this.enforceAlphabet = bool(s, "enforce-alphabet", false) || this.kind === "sudoku";
        this.background = colour(s, "background-color", "#ffffff");
        this.cursorColour = colour(s, "cursor-color", "#ffff00");
        this.wrongColour = colour(s, "wrong-letter-color", "#ff0000");
        this.markWrong = !!(s && s.hasAttribute("wrong-letter-color"));
        this.selectedColour = colour(s, "selected-cells-color", "#c0c0c0");
        this.hideNumbers = bool(s, "hide-numbers", false);
        this.skipExisting = bool(s, "type-skip-existing", false);
        this.floatBackground = colour(s, "clue-float-background", "#ffffcc");
        this.pencilColour = colour(s, "pencil-color", "#0000ff");
        this.clueBackground = colour(kid(grid, "grid-look"), "clue-background-color", "#e8e8e8");
        var cl = kid(s, "clues");
        this.clueSet = cl ? {
            layout: str(cl, "layout", "right"),
            font: str(cl, "font-family", "SansSerif") === "TimesRoman" ? "'Times New Roman', Times, serif"
                                                                      : "Arial, Helvetica, sans-serif",
            size: num(cl, "font-size", 10), width: num(cl, "width", 200), gutter: num(cl, "gutter", 5),
            selection: colour(cl, "selection-color", "#ff0000"), bold: bool(cl, "bold-numbers", true),
            rightAlign: bool(cl, "right-align-numbers", false), indent: bool(cl, "clue-indent-align", false),
            period: bool(cl, "period-with-numbers", false), colour: colour(cl, "color", "#000000"),
            centred: bool(cl, "heading-centered", false), urlColour: colour(cl, "url-color", "#0000ff"),
            scrollColour: colour(cl, "scroll-color", ""), completed: colour(cl, "completed-color", "#808080")
        } : null;
        var act = kid(s, "actions");
        this.buttonsBelow = str(act, "buttons-layout", "left") === "below";
        this.wideButtons = bool(act, "wide-buttons", false);
        this.graphicalButtons = bool(act, "graphical-buttons", false);
        this.actions = kids(act).map(function (a) {
            return { name: a.localName, label: str(a, "label", ""), url: str(a, "target-url", null) };
        });
        var comp = kid(s, "completion");
        this.completion = {
            url: comp && comp.hasAttribute("target-url") ? safeUrl(str(comp, "target-url", "")) : null,
            message: textOf(comp), friendly: bool(comp, "friendly-submit", false),
            onlyIfCorrect: bool(comp, "only-if-correct", false), cheats: num(comp, "cheating", 0)
        };
        this.completionGoesToUrl = !!(comp && comp.hasAttribute("target-url"));
        this.title = kid(s, "title") ? textOf(kid(s, "title")).split("%TITLE%").join(this.puzzleTitle) : "";
        this.copyright = kid(s, "copyright") ? textOf(kid(s, "copyright")).split("%TITLE%").join(this.puzzleTitle)
                                             : "";
        var tm = kid(s, "timer");
        this.timer = bool(s, "timer", false) ? {
            startOnLoad: tm ? bool(tm, "start-on-load", false) : false,
            allowPause: tm ? bool(tm, "allow-pause", true) : true,
            seconds: tm ? num(tm, "initial-value", 0) : 0, running: false, handle: null,
            initial: tm ? num(tm, "initial-value", 0) : 0
        } : null;
        this.cheatsUsed = 0;
        this.pencilMode = false;
        // The multi-letter entry open on a square: { key, text, before, fresh }.
        this.rebus = null;
        this.done = false;
        this.cursor = null;
        this.across = true;
        var firstCell = this.letterKeys()[0];
        if (firstCell && this.kind !== "word-search") this.cursor = firstCell;
        this.fitDirection();
    };

    Player.prototype.letterKeys = function () {
        var keys = [];
        for (var y = 1; y <= this.rows; y++)
            for (var x = 1; x <= this.cols; x++) {
                var c = this.cells[x + "," + y];
                if (c && c.type === "letter") keys.push(x + "," + y);
            }
        return keys;
    };

    Player.prototype.build = function () {
        var self = this;
        var gridEl = kid(kid(kid(this.doc.documentElement, "rectangular-puzzle"), this.kind), "grid");
        var sq = num(kid(gridEl, "grid-look"), "cell-size-in-pixels", 24);
        this.sq = sq;
        var gw = this.cols * sq + 2, gh = this.rows * sq + 2;
        this.host.empty();
        var root = $("<div class='QxPlayer'>").css({
            width: this.width + "px", "min-height": this.height + "px", background: this.background,
            position: "relative", "font-family": "Arial, Helvetica, sans-serif", "font-size": "12px"
        });
        this.root = root;
        if (this.title) root.append($("<div class='QxTitle'>").css({ height: "17px", "font-weight": "bold" }).text(this.title));
        this.floatClue = $("<div class='QxCurrentClue'>").css({
            "min-height": "16px", background: this.floatBackground, overflow: "hidden", "white-space": "nowrap"
        });
        root.append(this.floatClue);
        if (this.showAlphabet) {
            var alpha = $("<div class='QxAlphabet'>").css({ "min-height": "28px" });
            this.alphabet.split("").forEach(function (ch) {
                var b = $("<span class='QxAlphaLetter'>").text(ch).css({
                    display: "inline-block", width: "16px", "text-align": "center", cursor: "pointer",
                    border: "1px solid #999", margin: "1px"
                });
                b.on("click", function () { self.type(ch); });
                alpha.append(b);
            });
            this.alphabetBar = alpha;
            root.append(alpha);
        }
        var main = $("<div class='QxMain'>").css({ display: "flex", "align-items": "flex-start" });
        var buttons = this.buildButtons();
        var gridBox = $("<div class='QxGrid'>").css({ position: "relative", "flex": "none" });
        if (this.scrollWidth > 0) gridBox.css({ width: this.scrollWidth + "px", height: this.scrollHeight + "px",
                                                overflow: "auto" });
        var paperDiv = $("<div class='QxPaper'>").css({ width: gw + "px", height: gh + "px" });
        gridBox.append(paperDiv);
        var clues = this.buildClues();
        if (buttons && !this.buttonsBelow) main.append(buttons);
        if (clues && this.clueSet.layout === "left") main.append(clues);
        main.append(gridBox);
        if (clues && this.clueSet.layout === "right") main.append(clues);
        root.append(main);
        if (clues && this.clueSet.layout === "below") root.append(clues);
        if (buttons && this.buttonsBelow) root.append(buttons.css({ "flex-direction": "row" }));
        if (this.copyright) root.append($("<div class='QxCopyright'>").text(this.copyright));
        this.message = $("<div class='QxMessage' id='QuorlexMessage'>").css({ "font-weight": "bold" });
        root.append(this.message);
        this.host.append(root);

        this.paper = Raphael(paperDiv[0], gw, gh);
        this.drawn = {};
        var p = this.paper;
        // The board is the page's background: squares outside a shaped
        // puzzle are not in the data and must not show as blocks.
        p.rect(0, 0, gw, gh).attr({ fill: this.background, stroke: "none" }).node.setAttribute("class", "QxBoard");
        for (var k in this.cells) {
            var c = this.cells[k];
            var x0 = 1 + (c.x - 1) * sq, y0 = 1 + (c.y - 1) * sq;
            var shape = {};
            var fill = c.type === "block" ? "#000" : c.type === "void" ? this.background
                : c.type === "clue" ? c.background || this.clueBackground : "#fff";
            shape.rect = p.rect(x0, y0, sq, sq).attr({ fill: fill, stroke: "#000", "stroke-width": 1 });
            shape.rect.node.id = "QxCell-" + c.x + "-" + c.y;
            if (c.type === "letter") {
                if (c.circle) p.circle(x0 + sq / 2, y0 + sq / 2, sq / 2 - 1).attr({ stroke: "#888", fill: "none" });
                if (c.number && !this.hideNumbers && this.kind !== "sudoku") {
                    shape.number = p.text(x0 + 2, y0 + Math.max(5, sq / 6), c.number).attr({
                        "text-anchor": "start", "font-size": Math.max(7, Math.round(sq / 3.2)), fill: textOn(fill)
                    });
                    shape.number.node.id = "QxNumber-" + c.x + "-" + c.y;
                }
                shape.letter = p.text(x0 + sq / 2, y0 + sq * 0.6, "").attr({
                    "font-size": Math.round(sq * 0.6), "font-family": "Arial, Helvetica, sans-serif"
                });
                shape.letter.node.id = "QxLetter-" + c.x + "-" + c.y;
            }
            if (c.type === "clue") this.drawClueSquare(c, x0, y0);
            c.arrows.forEach(function (a) { self.drawArrow(c, a, x0, y0); });
            if (c.leftBar) p.rect(x0 - 1, y0, 3, sq).attr({ fill: "#000", stroke: "none" });
            if (c.topBar) p.rect(x0, y0 - 1, sq, 3).attr({ fill: "#000", stroke: "none" });
            this.drawn[k] = shape;
        }
        this.foundMarks = p.set();
        this.dragLine = null;
        var svgHost = paperDiv;
        svgHost.on("mousedown", function (e) {
            var key = self.cellAt(e);
            if (!key) return;
            e.preventDefault();
            if (self.kind === "word-search") {
                self.dragFrom = key;
                self.dragTo = key;
                self.redraw();
            }
        });
        svgHost.on("mousemove", function (e) {
            if (!self.dragFrom) return;
            var key = self.cellAt(e);
            if (key && key !== self.dragTo) {
                self.dragTo = key;
                self.redraw();
            }
        });
        $(document).on("mouseup", function (e) {
            if (!self.dragFrom) return;
            var key = self.cellAt(e) || self.dragTo;
            self.endDrag(self.dragFrom, key);
            self.dragFrom = null;
            self.dragTo = null;
            self.redraw();
        });
        svgHost.on("click", function (e) {
            if (self.kind === "word-search") return;
            self.closeRebus(false);
            var key = self.cellAt(e);
            if (key && self.cells[key].type === "clue") {
                // A clue clicked in its square: the cursor goes to its word.
                var rect = self.paper.canvas.getBoundingClientRect();
                var inY = e.clientY - rect.top - 1 - (self.cells[key].y - 1) * self.sq;
                self.cells[key].bands.forEach(function (b) {
                    if (inY >= b.top && inY < b.bottom && b.word) self.selectWord(b.word);
                });
                return;
            }
            if (!key || self.cells[key].type !== "letter") return;
            if (key === self.cursor) self.across = !self.across;
            self.cursor = key;
            self.fitDirection();
            self.redraw();
        });
        $(document).on("keydown", function (e) { self.key(e); });
        this.updateButtons();
    };

    // The clues of a clue square from the top down, a divider between two.
    // Every line has the same height: the square holds its "clue-font-lines"
    // lines (or all its lines when there are more), and each clue's band is
    // as high as its lines, the room left shared out. A text wider or higher
    // than its band is wrapped at its blanks and made smaller until it fits,
    // but never below a readable size: what does not fit then ends in an
    // ellipsis, and the clue bar shows the clue whole.
    Player.prototype.drawClueSquare = function (c, x0, y0) {
        var p = this.paper, sq = this.sq, n = c.clues.length;
        if (!n) return;
        // The square's own text colour, kept readable, or black or white on
        // the setter's clue-square colour.
        var back = c.background || this.clueBackground;
        var ink = c.foreground ? readableOn(c.foreground, back) : textOn(back);
        var lines = c.clues.map(function (cl) { return cl.text.split("\n"); });
        var total = lines.reduce(function (sum, l) { return sum + l.length; }, 0);
        var lineH = sq / Math.max(total, c.fontLines || 0);
        var spare = (sq - lineH * total) / n;
        var y = y0;
        c.bands = [];
        c.clues.forEach(function (cl, i) {
            var band = lineH * lines[i].length + spare;
            c.bands.push({ top: y - y0, bottom: y - y0 + band, word: cl.word });
            var fit = fitClueText(cl.text, sq - 3, band - 1, Math.max(MIN_CLUE_FONT, lineH / 1.2));
            var t = p.text(x0 + sq / 2, y + band / 2, fit.lines.join("\n")).attr({
                "font-size": fit.size, "font-family": "Arial, Helvetica, sans-serif", fill: ink
            });
            if (fit.cut) t.node.setAttribute("data-full", cl.text.split("\n").join(" "));
            t.node.id = "QxClueSq-" + c.x + "-" + c.y + "-" + i;
            t.node.setAttribute("class", "QxSqClue");
            if (i > 0) p.path("M" + x0 + "," + y + "H" + (x0 + sq)).attr({ stroke: ink, "stroke-width": 0.7 });
            y += band;
        });
    };

    // The lines and font size of a clue in a band of width by height: the
    // largest size from start down to the smallest readable one at which
    // the text, wrapped at its blanks, fits; else the smallest size with as
    // many lines as fit, the last one ending in an ellipsis.
    function fitClueText(text, width, height, start) {
        for (var size = start; size >= MIN_CLUE_FONT; size -= 0.5) {
            var lines = wrapText(text, width, size);
            if (lines.length * size * 1.2 <= height) return { lines: lines, size: size, cut: false };
        }
        var all = wrapText(text, width, MIN_CLUE_FONT);
        var keep = Math.max(1, Math.floor(height / (MIN_CLUE_FONT * 1.2)));
        if (all.length <= keep) return { lines: all, size: MIN_CLUE_FONT, cut: false };
        var shown = all.slice(0, keep);
        var last = shown[keep - 1];
        while (last && textWidth(last + "\u2026", MIN_CLUE_FONT) > width) last = last.slice(0, -1);
        shown[keep - 1] = last.replace(/\s+$/, "") + "\u2026";
        return { lines: shown, size: MIN_CLUE_FONT, cut: true };
    }

    var SIDES = { left: [-1, 0], right: [1, 0], top: [0, -1], bottom: [0, 1],
                  topleft: [-1, -1], topright: [1, -1], bottomleft: [-1, 1], bottomright: [1, 1] };

    // An arrow in a letter square: from the side (or corner) next to its
    // clue square into the square, turning to the direction of its word.
    Player.prototype.drawArrow = function (c, a, x0, y0) {
        var from = SIDES[a.from], to = SIDES[a.to], sq = this.sq;
        if (!from || !to) return;
        var sx = x0 + sq / 2 + from[0] * sq / 2, sy = y0 + sq / 2 + from[1] * sq / 2;
        var inx = -from[0], iny = -from[1];
        var len = Math.sqrt(inx * inx + iny * iny);
        inx /= len;
        iny /= len;
        var straight = inx === to[0] && iny === to[1];
        var bx = sx + inx * sq * (straight ? 0.18 : 0.12), by = sy + iny * sq * (straight ? 0.18 : 0.12);
        var ex = straight ? bx : bx + to[0] * sq * 0.14, ey = straight ? by : by + to[1] * sq * 0.14;
        var h = Math.max(3, sq * 0.12);
        var tipx = ex + to[0] * h, tipy = ey + to[1] * h;
        var px = -to[1] * h / 2, py = to[0] * h / 2;
        var path = "M" + sx + "," + sy + "L" + bx + "," + by + "L" + ex + "," + ey
            + "M" + tipx + "," + tipy + "L" + (ex + px) + "," + (ey + py) + "L" + (ex - px) + "," + (ey - py) + "Z";
        var el = this.paper.path(path).attr({ stroke: "#000", "stroke-width": 1, fill: "#000" });
        el.node.setAttribute("class", "QxArrow");
        el.node.setAttribute("data-cell", c.x + "-" + c.y);
        el.node.setAttribute("data-from", a.from);
        el.node.setAttribute("data-to", a.to);
    };

    Player.prototype.buildButtons = function () {
        var self = this;
        var shown = this.actions.filter(function (a) {
            // A word search has no letters to type, check or reveal one by
            // one: those buttons would do nothing there.
            return self.kind !== "word-search" || ["reveal-letter", "pencil", "check", "reveal-word"].indexOf(a.name) < 0;
        });
        if (!shown.length && !this.timer) return null;
        var box = $("<div class='QxButtons'>").css({ display: "flex", "flex-direction": "column", "flex": "none" });
        var icons = { "reveal-word": "\u2026 ", check: "\u2713 ", submit: "\u2709 ", save: "\u2b07 ",
                      revert: "\u21ba ", solution: "\u2605 ", "reveal-letter": "? ", pencil: "\u270e " };
        this.buttons = {};
        shown.forEach(function (a) {
            var b = $("<button type='button' class='QxButton'>").attr("data-action", a.name)
                .text((self.graphicalButtons ? icons[a.name] : "") + a.label)
                .css({ "min-width": (self.wideButtons ? 83 : 63) + (self.graphicalButtons ? 25 : 0) + "px",
                       margin: "2px", "font-size": "11px", "white-space": "nowrap" });
            b.on("click", function () { self.action(a); });
            self.buttons[a.name] = b;
            box.append(b);
        });
        if (this.timer) {
            this.timerLabel = $("<button type='button' class='QxTimer'>").css({ margin: "2px", "font-size": "11px" });
            this.timerLabel.on("click", function () {
                if (self.timer.running && self.timer.allowPause) self.stopTimer();
                else if (!self.timer.running && !self.done) self.startTimer();
            });
            box.append(this.timerLabel);
            this.showTime();
        }
        return box;
    };

    Player.prototype.buildClues = function () {
        var self = this, cs = this.clueSet;
        if (!cs || !this.clueLists.length) return null;
        var below = cs.layout === "below";
        var box = $("<div class='QxClues'>").css({
            // Beside the grid the list is as long as its clues (the page
            // grows with it); below it keeps its height and always shows
            // its scroll bar.
            width: below ? "auto" : cs.width + "px", height: below ? cs.width + "px" : "auto",
            "overflow-y": below ? "scroll" : "visible",
            "font-family": cs.font, "font-size": cs.size + "pt", color: cs.colour, flex: "none",
            "margin-left": cs.layout === "right" ? cs.gutter + "px" : 0,
            "margin-right": cs.layout === "left" ? cs.gutter + "px" : 0,
            "margin-top": below ? cs.gutter + "px" : 0,
            display: below ? "flex" : "block"
        });
        // The scroll bar is drawn by the page, so that it shows also where
        // the system's scroll bars only appear while scrolling.
        var thumb = cs.scrollColour || "#999999";
        var webkitBars = window.CSS && CSS.supports && CSS.supports("selector(::-webkit-scrollbar)");
        if (webkitBars) {
            box.attr("id", "QxClueBox" + (++clueBoxes));
            $("<style>").text("#" + box.attr("id") + "::-webkit-scrollbar { width: 12px; height: 12px; background: #eeeeee; }"
                              + "#" + box.attr("id") + "::-webkit-scrollbar-thumb { background: " + thumb
                              + "; border: 2px solid #eeeeee; border-radius: 6px; min-height: 24px; }").appendTo(box);
        } else {
            box.css("scrollbar-color", thumb + " #eeeeee");
        }
        this.clueRows = [];
        // Untitled across and down lists of a crossword get the usual headings.
        var headings = this.clueLists.length === 2 && this.kind === "crossword" ? ["Horizontales", "Verticales"] : [];
        this.clueLists.forEach(function (list, index) {
            var part = $("<div class='QxClueList'>").css({ flex: "1" });
            var heading = list.title || headings[index] || "";
            if (heading)
                part.append($("<div class='QxClueHead'>").css({ "font-weight": "bold",
                    "text-align": cs.centred ? "center" : "left" }).text(heading));
            list.clues.forEach(function (c) {
                var row = $("<div class='QxClue'>").css({ cursor: "pointer", display: "flex" });
                var n = c.number + (c.number && cs.period ? "." : "");
                var numEl = $("<span class='QxClueNum'>").text(n).css({
                    "font-weight": cs.bold ? "bold" : "normal", "min-width": "2em", "padding-right": "0.3em",
                    "text-align": cs.rightAlign ? "right" : "left", flex: "none"
                });
                // A word longer than the column breaks inside it rather
                // than widening the page.
                var textEl = $("<span class='QxClueText'>").text(c.text + (c.format ? " (" + c.format + ")" : ""))
                    .css({ "min-width": 0, "overflow-wrap": "anywhere" });
                row.append(numEl, textEl);
                if (c.hintUrl)
                    row.append($("<a class='QxClueHint' target='_blank' rel='noopener noreferrer'>")
                        .attr("href", c.hintUrl).text(" [?]").css("color", cs.urlColour));
                row.on("click", function () { self.selectWord(c.word); });
                self.clueRows.push({ clue: c, row: row });
                part.append(row);
            });
            box.append(part);
        });
        return box;
    };

    Player.prototype.cellAt = function (e) {
        var rect = this.paper.canvas.getBoundingClientRect();
        var x = Math.floor((e.clientX - rect.left - 1) / this.sq) + 1;
        var y = Math.floor((e.clientY - rect.top - 1) / this.sq) + 1;
        var key = x + "," + y;
        return this.cells[key] ? key : null;
    };

    // The word through the cursor in the current direction.
    Player.prototype.currentWord = function () {
        return this.wordThrough(this.cursor, this.across);
    };

    Player.prototype.wordThrough = function (key, across) {
        if (!key) return null;
        for (var id in this.words) {
            var w = this.words[id];
            if (w.across === across && w.keys.indexOf(key) >= 0 && w.keys.length > 1) return w;
        }
        return null;
    };

    // The cursor takes the direction of a word through it when only the
    // other direction has one, so that the clue shown is the cursor's.
    Player.prototype.fitDirection = function () {
        if (this.kind === "word-search" || !this.cursor || this.currentWord()) return;
        if (this.wordThrough(this.cursor, !this.across)) this.across = !this.across;
    };

    Player.prototype.selectWord = function (id) {
        var w = this.words[id];
        if (!w || !w.keys.length || this.kind === "word-search") return;
        this.cursor = w.keys[0];
        this.across = w.across;
        this.redraw();
    };

    Player.prototype.key = function (e) {
        if (this.kind === "word-search" || !this.cursor || e.altKey || e.metaKey) return;
        var target = e.target && e.target.tagName;
        if (target === "INPUT" || target === "TEXTAREA") return;
        var k = e.key;
        // Ctrl+I (as in the program's grid) or Insert opens the multi-letter
        // entry of the cursor square.
        var rebusKey = this.kind !== "sudoku" && (k === "Insert" || e.ctrlKey && (k === "i" || k === "I"));
        if (e.ctrlKey && !rebusKey) return;
        if (this.rebus) {
            if (this.rebusKey(k, rebusKey)) {
                e.preventDefault();
                this.redraw();
                this.checkDone();
                return;
            }
        } else if (rebusKey) {
            this.openRebus();
            e.preventDefault();
            this.redraw();
            return;
        }
        if (k === "ArrowLeft" || k === "ArrowRight" || k === "ArrowUp" || k === "ArrowDown") {
            var horiz = k === "ArrowLeft" || k === "ArrowRight";
            // The first press across the current direction turns the
            // cursor, when a word runs that way; otherwise the cursor moves
            // (over clue squares and blocks) and takes its word's direction.
            if (horiz !== this.across && this.kind === "crossword" && this.wordThrough(this.cursor, horiz)) {
                this.across = horiz;
            } else {
                this.move(k === "ArrowLeft" ? -1 : k === "ArrowRight" ? 1 : 0,
                          k === "ArrowUp" ? -1 : k === "ArrowDown" ? 1 : 0);
                if (this.kind === "crossword" && this.wordThrough(this.cursor, horiz)) this.across = horiz;
                this.fitDirection();
            }
            e.preventDefault();
        } else if (k === "Backspace" || k === "Delete") {
            var c = this.cells[this.cursor];
            if (!c.value && k === "Backspace") this.step(-1);
            this.setValue(this.cursor, "");
            e.preventDefault();
        } else if (k === " ") {
            this.across = !this.across;
            e.preventDefault();
        } else if (k && k.length === 1) {
            this.type(k);
            e.preventDefault();
        } else {
            return;
        }
        this.redraw();
    };

    // The longest text a multi-letter square takes: as many letters as the
    // program's own entry, or as the square's solution when it holds more.
    var REBUS_LETTERS = 10;
    function letterCount(t) {
        return Array.from(t || "").length;
    }

    // Starts the multi-letter entry on the cursor square: its letters are
    // shown in the square as they are typed; the first letter replaces what
    // the square held, as the program's entry starts with its text selected.
    Player.prototype.openRebus = function () {
        var c = this.cells[this.cursor];
        if (!c || c.type !== "letter" || c.hint) return;
        this.rebus = { key: this.cursor, text: c.value, before: c.value, fresh: true };
    };

    // A key while the multi-letter entry is open; false when the key is not
    // the entry's (the entry is then closed with what was typed, and the key
    // does what it does elsewhere).
    Player.prototype.rebusKey = function (k, toggle) {
        var r = this.rebus, c = this.cells[r.key];
        // The keys that only make up a letter leave the entry open.
        if (/^(Shift|Control|Alt|AltGraph|Meta|CapsLock|Dead|Compose|Process|Unidentified)$/.test(k)) return true;
        if (k === "Escape") {
            this.rebus = null;
            return true;
        }
        if (k === "Enter" || toggle) {
            this.closeRebus(true);
            return true;
        }
        if (k === "Backspace") {
            r.text = r.fresh ? "" : Array.from(r.text).slice(0, -1).join("");
            r.fresh = false;
            return true;
        }
        if (k && letterCount(k) === 1) {
            var up = k.toUpperCase();
            if (this.enforceAlphabet ? this.alphabet.toUpperCase().indexOf(up) < 0 : !/[\p{L}\p{N}]/u.test(k))
                return true;
            var text = r.fresh ? "" : r.text;
            if (letterCount(text) < Math.max(REBUS_LETTERS, letterCount(c.solution))) r.text = text + up;
            r.fresh = false;
            if (this.timer && !this.timer.running && !this.timer.stopped) this.startTimer();
            return true;
        }
        this.closeRebus(false);
        return false;
    };

    // Puts the letters typed into the square; with next, the cursor goes on
    // along its word as after a single letter.
    Player.prototype.closeRebus = function (next) {
        var r = this.rebus;
        if (!r) return;
        this.rebus = null;
        if (r.text === r.before) return;
        this.setValue(r.key, r.text, this.pencilMode);
        if (next && r.text && r.key === this.cursor) this.step(1);
    };

    Player.prototype.move = function (dx, dy) {
        var c = this.cells[this.cursor];
        var x = c.x + dx, y = c.y + dy;
        while (x >= 1 && y >= 1 && x <= this.cols && y <= this.rows) {
            var n = this.cells[x + "," + y];
            if (n && n.type === "letter") {
                this.cursor = x + "," + y;
                return;
            }
            x += dx;
            y += dy;
        }
    };

    // One cell on along the current word (or row/column), backwards with -1.
    Player.prototype.step = function (dir) {
        var w = this.currentWord();
        if (w) {
            var i = w.keys.indexOf(this.cursor) + dir;
            if (i >= 0 && i < w.keys.length) this.cursor = w.keys[i];
            return;
        }
        this.move(this.across ? dir : 0, this.across ? 0 : dir);
    };

    Player.prototype.type = function (ch) {
        // A complete grid stays open: the solver goes on correcting it.
        if (!this.cursor) return;
        // A letter of the alphabet bar goes into an open multi-letter entry.
        if (this.rebus) {
            this.rebusKey(ch, false);
            this.redraw();
            return;
        }
        var up = ch.toUpperCase();
        if (this.enforceAlphabet && this.alphabet.toUpperCase().indexOf(up) < 0) return;
        if (!this.enforceAlphabet && !/[\p{L}\p{N}]/u.test(ch)) return;
        var c = this.cells[this.cursor];
        if (c.hint) {
            this.step(1);
            this.redraw();
            return;
        }
        if (this.timer && !this.timer.running && !this.timer.stopped) this.startTimer();
        this.setValue(this.cursor, up, this.pencilMode);
        if (this.kind !== "sudoku") {
            var w = this.currentWord();
            this.step(1);
            if (this.skipExisting && w) {
                var i = w.keys.indexOf(this.cursor);
                while (i >= 0 && i < w.keys.length - 1 && this.cells[w.keys[i]].value) i++;
                if (i >= 0) this.cursor = w.keys[i];
            }
        }
        this.redraw();
        this.checkDone();
    };

    // The cells a letter of this cell goes into: in a coded puzzle every
    // cell of the same number.
    Player.prototype.sameCode = function (c) {
        if (this.kind !== "coded" || !c.number) return [c];
        return $.map(this.cells, function (o) { return o.type === "letter" && o.number === c.number ? o : null; });
    };

    Player.prototype.setValue = function (key, v, pencil) {
        var c = this.cells[key];
        if (!c || c.type !== "letter" || c.hint) return;
        this.sameCode(c).forEach(function (t) {
            if (t.hint) return;
            t.value = v;
            t.pencil = !!pencil && v !== "";
            t.wrong = false;
        });
    };

    Player.prototype.action = function (a) {
        var self = this;
        this.closeRebus(false);
        switch (a.name) {
        case "reveal-word": {
            var w = this.currentWord();
            var keys = w ? w.keys : this.cursor ? [this.cursor] : [];
            if (this.kind === "word-search") keys = [];
            if (keys.length && this.cheat()) keys.forEach(function (k) { self.reveal(k); });
            break;
        }
        case "reveal-letter":
            if (this.cursor && this.cheat()) this.reveal(this.cursor);
            break;
        case "check":
            if (this.kind === "word-search") break;
            this.letterKeys().forEach(function (k) {
                var c = self.cells[k];
                c.wrong = !!c.value && !!c.solution && !same(c.value, c.solution);
            });
            break;
        case "solution":
            if (!this.cheat()) break;
            if (this.kind === "word-search") this.keywords.forEach(function (w) { w.found = true; });
            else this.letterKeys().forEach(function (k) { self.reveal(k); });
            break;
        case "revert":
            this.letterKeys().forEach(function (k) {
                var c = self.cells[k];
                if (!c.hint) c.value = "";
                c.wrong = false;
                c.pencil = false;
            });
            this.keywords.forEach(function (w) { w.found = false; });
            this.done = false;
            this.message.text("");
            // A fresh start: the timer starts again with the first letter.
            if (this.timer) {
                this.stopTimer();
                this.timer.stopped = false;
                this.timer.seconds = this.timer.initial;
                this.showTime();
            }
            break;
        case "pencil":
            this.pencilMode = !this.pencilMode;
            break;
        case "save":
            this.save(a);
            break;
        case "submit":
            this.submit(a);
            break;
        }
        this.updateButtons();
        this.redraw();
        this.checkDone();
    };

    Player.prototype.reveal = function (key) {
        var c = this.cells[key];
        if (!c || c.type !== "letter" || !c.solution) return;
        this.sameCode(c).forEach(function (t) {
            if (t.hint || !t.solution) return;
            t.value = t.solution.toUpperCase();
            t.pencil = false;
            t.wrong = false;
        });
    };

    // Counts a cheat; false once the document's limit is reached.
    Player.prototype.cheat = function () {
        if (this.completion.cheats > 0 && this.cheatsUsed >= this.completion.cheats) return false;
        this.cheatsUsed++;
        return true;
    };

    Player.prototype.updateButtons = function () {
        var self = this;
        if (!this.buttons) return;
        var spent = this.completion.cheats > 0 && this.cheatsUsed >= this.completion.cheats;
        ["reveal-word", "reveal-letter", "solution"].forEach(function (n) {
            if (self.buttons[n]) self.buttons[n].prop("disabled", spent);
        });
        if (this.buttons.pencil)
            this.buttons.pencil.css("border-style", this.pencilMode ? "inset" : "").attr("aria-pressed",
                                                                                            String(this.pencilMode));
    };

    Player.prototype.progress = function () {
        var self = this;
        if (this.kind === "word-search")
            return this.keywords.map(function (w) { return w.found ? "1" : "0"; }).join("");
        return this.letterKeys().map(function (k) { return self.cells[k].value || " "; }).join("");
    };

    Player.prototype.answers = function () {
        var self = this, out = {};
        if (this.completion.friendly) {
            $.each(this.words, function (id, w) {
                out["word" + id] = w.keys.map(function (k) { return (self.cells[k] || {}).value || " "; }).join("");
            });
        } else {
            out.solution = this.progress();
        }
        out.time = this.timer ? this.timer.seconds : 0;
        out.cheats = this.cheatsUsed;
        return out;
    };

    Player.prototype.post = function (url, fields, okText) {
        var self = this;
        url = safeUrl(url);
        if (!url) {
            this.message.text("No hay una dirección para enviar.");
            return;
        }
        $.ajax({ url: url, method: this.options.SUBMITMETHOD || "POST", data: fields, dataType: "text" })
            .done(function () { self.message.text(okText); })
            .fail(function () { self.message.text("No se pudo enviar."); });
    };

    Player.prototype.storageKey = function () {
        return SOLVED_KEY + location.pathname + ":" + this.puzzleTitle;
    };

    Player.prototype.save = function (a) {
        var url = a.url !== null ? a.url : this.options.SAVE;
        if (url) {
            this.post(url, { progress: this.progress() }, "Guardado.");
            return;
        }
        try {
            localStorage.setItem(this.storageKey(), this.storedProgress());
            this.message.text("Guardado.");
        } catch (err) {
            this.message.text("No se pudo guardar.");
        }
    };

    // The progress as kept in the browser: a letter a square, or, once a
    // square holds several letters, the list of the squares' texts.
    Player.prototype.storedProgress = function () {
        var self = this, values = this.letterKeys().map(function (k) { return self.cells[k].value || ""; });
        if (this.kind === "word-search" || values.every(function (v) { return letterCount(v) <= 1; }))
            return this.progress();
        return JSON.stringify(values);
    };

    Player.prototype.restore = function () {
        if (!this.actions.some(function (a) { return a.name === "save"; })) return;
        var saved = null;
        try {
            saved = localStorage.getItem(this.storageKey());
        } catch (err) {
            return;
        }
        if (!saved) return;
        var self = this;
        if (this.kind === "word-search") {
            this.keywords.forEach(function (w, i) { w.found = saved.charAt(i) === "1"; });
            return;
        }
        var keys = this.letterKeys(), values = null;
        if (saved.charAt(0) === "[") {
            try {
                values = JSON.parse(saved);
            } catch (err) {
                values = null;
            }
            if (!Array.isArray(values) || values.length !== keys.length
                || !values.every(function (v) { return typeof v === "string"; }))
                values = null;
        }
        keys.forEach(function (k, i) {
            var c = self.cells[k], v = values ? values[i] : saved.charAt(i);
            if (!c.hint && v && v !== " ") c.value = v;
        });
    };

    Player.prototype.submit = function (a) {
        var url = a.url !== null ? a.url : this.options.SUBMIT;
        this.post(url, this.answers(), "Enviado.");
    };

    Player.prototype.endDrag = function (from, to) {
        var a = this.cells[from], b = this.cells[to];
        if (!a || !b || this.done) return;
        var dx = b.x - a.x, dy = b.y - a.y;
        if (dx !== 0 && dy !== 0 && Math.abs(dx) !== Math.abs(dy)) return;
        var n = Math.max(Math.abs(dx), Math.abs(dy)) + 1, keys = [];
        for (var i = 0; i < n; i++) keys.push((a.x + Math.sign(dx) * i) + "," + (a.y + Math.sign(dy) * i));
        var rev = keys.slice().reverse().join(";"), fwd = keys.join(";");
        var self = this;
        this.keywords.forEach(function (w) {
            var k = w.keys.join(";");
            if (!w.found && (k === fwd || k === rev)) {
                w.found = true;
                if (self.timer && !self.timer.running && !self.timer.stopped) self.startTimer();
            }
        });
        this.checkDone();
    };

    Player.prototype.allCorrect = function () {
        var self = this;
        return this.letterKeys().every(function (k) {
            var c = self.cells[k];
            return !c.solution || same(c.value, c.solution);
        });
    };

    Player.prototype.checkDone = function () {
        if (this.done) return;
        var self = this, complete;
        if (this.kind === "word-search") {
            complete = this.keywords.length > 0 && this.keywords.every(function (w) { return w.found; });
        } else {
            complete = this.letterKeys().every(function (k) { return !!self.cells[k].value; });
            if (complete && this.completion.onlyIfCorrect) complete = this.allCorrect();
        }
        if (!complete) return;
        this.done = true;
        this.stopTimer();
        if (this.timer) this.timer.stopped = true;
        if (this.completionGoesToUrl) {
            if (this.completion.url) window.location.href = this.completion.url;
            return;
        }
        this.message.text(this.completion.message);
    };

    Player.prototype.startTimer = function () {
        var self = this;
        if (!this.timer || this.timer.running) return;
        this.timer.running = true;
        this.timer.handle = setInterval(function () {
            self.timer.seconds++;
            self.showTime();
        }, 1000);
        this.showTime();
    };

    Player.prototype.stopTimer = function () {
        if (!this.timer || !this.timer.running) return;
        clearInterval(this.timer.handle);
        this.timer.running = false;
        this.showTime();
    };

    Player.prototype.showTime = function () {
        if (!this.timerLabel) return;
        var s = this.timer.seconds, m = Math.floor(s / 60);
        s %= 60;
        this.timerLabel.text(m + ":" + (s < 10 ? "0" : "") + s + (this.timer.running || this.done ? "" : " \u25b6"))
            .prop("disabled", this.timer.running && !this.timer.allowPause);
    };

    Player.prototype.redraw = function () {
        var self = this;
        var word = this.kind === "word-search" ? null : this.currentWord();
        var inWord = word ? word.keys : [];
        var dragKeys = [];
        if (this.dragFrom && this.dragTo) {
            var a = this.cells[this.dragFrom], b = this.cells[this.dragTo];
            var dx = b.x - a.x, dy = b.y - a.y;
            if (dx === 0 || dy === 0 || Math.abs(dx) === Math.abs(dy)) {
                var n = Math.max(Math.abs(dx), Math.abs(dy)) + 1;
                for (var i = 0; i < n; i++) dragKeys.push((a.x + Math.sign(dx) * i) + "," + (a.y + Math.sign(dy) * i));
            }
        }
        var foundKeys = {};
        this.keywords.forEach(function (w) {
            if (w.found) w.keys.forEach(function (k) { foundKeys[k] = true; });
        });
        for (var k in this.cells) {
            var c = this.cells[k], shape = this.drawn[k];
            if (c.type !== "letter") continue;
            var fill = "#fff";
            if (this.kind === "word-search") {
                if (foundKeys[k] || dragKeys.indexOf(k) >= 0) fill = this.selectedColour;
            } else if (k === this.cursor) {
                fill = this.cursorColour;
            } else if (inWord.indexOf(k) >= 0) {
                fill = this.selectedColour;
            }
            var entering = this.rebus && this.rebus.key === k;
            var shown = (this.kind === "word-search" ? c.solution : entering ? this.rebus.text : c.value) || "";
            var colour = c.wrong && (this.markWrong || this.buttons && this.buttons.check) ? this.wrongColour
                : c.pencil ? this.pencilColour : c.hint && this.kind === "sudoku" ? "#000" : "#222";
            // Given letters stand out from the solver's own.
            var weight = c.hint && this.kind !== "word-search" ? "bold" : "normal";
            var look = fill + "|" + shown + "|" + colour + "|" + c.wrong + "|" + weight + "|" + !!entering;
            // Only the squares that change are drawn again: setting a text
            // lays it out anew, which for every square of a large grid made
            // each key press slow.
            if (shape.look === look) continue;
            shape.look = look;
            shape.rect.attr({ fill: fill });
            // A marked square's letter keeps readable on the mark's colour.
            if (fill !== "#fff") colour = readableOn(colour, fill);
            // Several letters are made smaller until they fit the square.
            var size = Math.round(this.sq * 0.6);
            if (letterCount(shown) > 1) size = Math.max(4, Math.min(size, size * (this.sq - 4) / textWidth(shown, size)));
            shape.letter.attr({ text: shown, fill: colour, "font-weight": weight, "font-size": size });
            // The square being given several letters has a marked edge.
            shape.rect.attr({ stroke: entering ? "#0000ff" : "#000", "stroke-width": entering ? 3 : 1 });
            // The number stays readable on the mark as well.
            if (shape.number) shape.number.attr({ fill: textOn(fill) });
            shape.rect.node.setAttribute("class", c.wrong ? "QxWrong" : "");
        }
        // The clue of the current word above the grid, the list's selection
        // and the completed clues.
        var current = null;
        (this.clueRows || []).forEach(function (r) {
            var sel = word && r.clue.word === word.id;
            var w = self.words[r.clue.word];
            var solved = w && (self.kind === "word-search" ? w.found
                : w.keys.length > 0 && w.keys.every(function (key) { return !!(self.cells[key] || {}).value; }));
            var rowLook = (sel ? self.clueSet.selection : solved ? self.clueSet.completed : "") + "|"
                + (self.kind === "word-search" && solved ? "line-through" : "");
            if (r.look !== rowLook) {
                r.look = rowLook;
                r.row.css({ color: rowLook.split("|")[0], "text-decoration": rowLook.split("|")[1] });
            }
            if (sel) current = r;
        });
        var squareClue = null;
        if (!current && word)
            this.squareClues.forEach(function (cl) { if (cl.word === word.id && !squareClue) squareClue = cl; });
        if (current) this.floatClue.text(current.clue.number + " " + current.clue.text);
        else if (squareClue) this.floatClue.text(squareClue.text.split("\n").join(" "));
        else this.floatClue.text("");
        if (this.alphabetBar && this.kind === "coded") {
            var used = {};
            this.letterKeys().forEach(function (key) { if (self.cells[key].value) used[self.cells[key].value] = true; });
            this.alphabetBar.children().each(function () {
                $(this).css("text-decoration", used[$(this).text().toUpperCase()] ? "line-through" : "");
            });
        }
    };

    $.fn.Quorlex = function (data, unused, options) {
        return this.each(function () {
            $(this).data("quorlex", new Player(this, data, options));
        });
    };
})(jQuery);
