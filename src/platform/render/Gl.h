#pragma once

// The GL entry points. On the desktop libepoxy loads them from whichever driver the context
// came from (desktop GL 3.3 or GL ES 3.0); in the browser the context is always WebGL2, whose
// functions are the GL ES 3.0 ones and are linked in directly.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
