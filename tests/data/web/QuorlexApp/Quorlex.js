// Test stand-in for the player: parses the puzzle data it is given and
// writes the puzzle's title and its number of cells as text.
$.fn.Quorlex = function (data, unused, options) {
    var doc = new DOMParser().parseFromString(data, "application/xml");
    var broken = doc.getElementsByTagName("parsererror").length > 0;
    var meta = doc.getElementsByTagNameNS("*", "metadata")[0];
    var title = meta ? meta.getElementsByTagNameNS("*", "title")[0] : null;
    var cells = doc.getElementsByTagNameNS("*", "cell").length;
    this.list.forEach(function (el) {
        var t = document.createElement("p");
        t.id = "PlayerTitle";
        t.textContent = broken ? "parse error" : (title ? title.textContent : "");
        el.appendChild(t);
        var c = document.createElement("p");
        c.id = "PlayerCells";
        c.textContent = String(cells);
        el.appendChild(c);
        var s = document.createElement("p");
        s.id = "PlayerSubmit";
        s.textContent = options && options.SUBMIT !== undefined ? options.SUBMIT : "none";
        el.appendChild(s);
    });
};
