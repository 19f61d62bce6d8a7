// The raster library.
