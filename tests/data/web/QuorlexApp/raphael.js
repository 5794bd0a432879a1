// Test stand-in for the player's drawing script.
window.Raphael = function () { return {}; };
