// The browser build converts no legacy character sets. The C library's iconv carries tables
// for every CJK code page (a tenth of the .wasm a phone downloads, 107 kB of it as sent), and
// the only thing that reaches it is SDL_mixer reading an MP3's ID3 tags, which the game never
// has: every file it ships is UTF-8, its music and effects Ogg Vorbis. Defining the three
// functions here keeps the library's own out of the link; a conversion asked for anyway is
// refused as one iconv does not know (EINVAL), which SDL passes on as no text. Compiled into
// the browser build alone (web/web.cmake).
#include <cerrno>
#include <cstddef>

#include <iconv.h>

extern "C" {

iconv_t iconv_open(const char* /*to*/, const char* /*from*/) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t /*cd*/, char** /*in*/, size_t* /*inLeft*/, char** /*out*/, size_t* /*outLeft*/) {
  errno = EBADF;  // no descriptor iconv_open gave: it never gives one
  return static_cast<size_t>(-1);
}

int iconv_close(iconv_t /*cd*/) {
  errno = EBADF;
  return -1;
}

}  // extern "C"
