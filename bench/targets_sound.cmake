# The software mixer beside SDL's mixing and libsamplerate's linear converter; the refill ticks
# of a streamed Ogg Vorbis sound beside a bare ov_read loop.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOUND_BENCH_DEPS IMPORTED_TARGET sdl2 samplerate vorbisenc vorbisfile vorbis ogg)
if(SOUND_BENCH_DEPS_FOUND)
  velmora_benchmark(sound_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/sound_bench.cpp
    LIBS sound platform_headless PkgConfig::SOUND_BENCH_DEPS)
endif()

# Fifty SoundLoads of short WAVE effects in one frame beside libsndfile reading the same files.
pkg_check_modules(SOUND_LOAD_BENCH_DEPS IMPORTED_TARGET sndfile)
if(SOUND_LOAD_BENCH_DEPS_FOUND)
  velmora_benchmark(sound_load_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/sound_load_bench.cpp
    LIBS sound_system platform_headless PkgConfig::SOUND_LOAD_BENCH_DEPS)
endif()
