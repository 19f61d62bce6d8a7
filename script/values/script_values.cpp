// The script value library.
