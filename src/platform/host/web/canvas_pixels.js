// The canvas's pixels for each of the page's CSS pixels, as SDL's window in
// the page asks for them (emscripten's own answer is the device's ratio,
// window.devicePixelRatio): the device's pixels, so that the picture is as
// sharp as the screen, but never more pixels across the canvas than the
// game's logical screen has units (Module.shardfallMostPixelsWide, which
// the program sets before it opens its window). A phone with three device
// pixels to a CSS pixel would otherwise draw up to nine times the pixels of
// its CSS size, for no more detail than the game's pictures have. SDL asks
// again when the window changes its size (a phone turned), and sizes the
// canvas's backing store to its CSS size times this.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var most = Module['shardfallMostPixelsWide'];
    var canvas = Module['canvas'];
    if (most > 0 && canvas) {
      var width = canvas.getBoundingClientRect().width;
      if (width > 0) ratio = Math.min(ratio, most / width);
    }
    return ratio;
  },
});
