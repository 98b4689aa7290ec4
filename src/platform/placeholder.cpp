// Replaced by the SDL layer.
