# Every outside library the build uses, found once. Targets name the imported
# targets below; no CMakeLists.txt looks for a package of its own.
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(log4cxx 1.0 REQUIRED)
# Settings and exchange files.
find_package(tinyxml2 REQUIRED CONFIG)
# JSON texts kept with the browser's clips.
find_package(nlohmann_json 3 REQUIRED CONFIG)

pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
# The Windows Media reader's audio, always 48 kHz 16-bit stereo.
pkg_check_modules(SWRESAMPLE REQUIRED IMPORTED_TARGET libswresample)
# The reader engine's software AV1, VP8 and VP9 decoders.
pkg_check_modules(DAV1D REQUIRED IMPORTED_TARGET dav1d)
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
# The NVIDIA driver's declarations; the driver itself is loaded at run time.
pkg_check_modules(FFNVCODEC REQUIRED IMPORTED_TARGET ffnvcodec)
# Quick Sync decoding and its capability check, through the oneVPL dispatcher.
pkg_check_modules(VPL REQUIRED IMPORTED_TARGET vpl)
# The reader engine's FLAC, Ogg Vorbis and Ogg Opus readers and its Opus decoder.
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(OGGAUDIO REQUIRED IMPORTED_TARGET vorbisfile opusfile opus)
# The encode engine's Opus encoder.
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
# The encode exporter's high-quality sampling-rate converter.
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
# The reader engine's AVIF and WebP readers. Its JPEG XL reader opens libjxl
# by soname at first use: only the declarations and the files' paths here.
pkg_check_modules(AVIF REQUIRED IMPORTED_TARGET libavif)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(JXL REQUIRED libjxl libjxl_threads)
pkg_get_variable(JXL_LIBRARY_FOLDER libjxl libdir)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" JXL_SONAME_VERSION "${JXL_libjxl_VERSION}")
set(JXL_LIBRARY_PATH "${JXL_LIBRARY_FOLDER}/libjxl.so.${JXL_SONAME_VERSION}")
set(JXL_THREADS_LIBRARY_PATH "${JXL_LIBRARY_FOLDER}/libjxl_threads.so.${JXL_SONAME_VERSION}")
# The browser core's stores, and the random GUIDs of its presets.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
# The browser's SMB share connector and its removable-drive list.
pkg_check_modules(SMBCLIENT REQUIRED IMPORTED_TARGET smbclient)
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
# The drive library's optical recorders.
pkg_check_modules(BURN REQUIRED IMPORTED_TARGET libburn-1)
# The timeline player's sound device.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The video renderers' host device scales and converts pictures with libyuv,
# which Debian ships without a pkg-config file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(Libyuv::Libyuv UNKNOWN IMPORTED)
set_target_properties(Libyuv::Libyuv PROPERTIES IMPORTED_LOCATION ${LIBYUV_LIBRARY}
                                                INTERFACE_INCLUDE_DIRECTORIES ${LIBYUV_INCLUDE_DIR})
# The still-image writer's file formats.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
# The job database: ODBC through unixODBC, PostgreSQL's driver at run time.
find_package(ODBC REQUIRED)
# The Windows Media writer stand-in deinterlaces with libavfilter's yadif;
# the frame-rate converter's benchmark measures its framerate filter.
pkg_check_modules(AVFILTER REQUIRED IMPORTED_TARGET libavfilter libavutil)

# Windows and dialogs; tests drive them headless on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test Network DBus)

include(GoogleTest)
