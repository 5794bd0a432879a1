// Test stand-in for the player's first script: $(fn) runs fn once the
// document is ready, $(selector) wraps the elements it finds.
(function () {
    function Wrap(list) { this.list = list; }
    window.$ = function (arg) {
        if (typeof arg === "function") {
            if (document.readyState === "loading")
                document.addEventListener("DOMContentLoaded", arg);
            else
                arg();
            return undefined;
        }
        return new Wrap(Array.prototype.slice.call(document.querySelectorAll(arg)));
    };
    window.$.fn = Wrap.prototype;
})();
