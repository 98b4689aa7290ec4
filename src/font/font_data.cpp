// Embeds the TrueType bytes of third_party/dejavu/DejaVuSansMono.ttf, so that
// no font file is read at run time.
#include "font_data.h"

asm(".section .rodata\n"
    ".balign 16\n"
    ".global shardfall_font_begin\n"
    ".hidden shardfall_font_begin\n"
    ".global shardfall_font_end\n"
    ".hidden shardfall_font_end\n"
    "shardfall_font_begin:\n"
    ".incbin \"" FONT_FILE "\"\n"
    "shardfall_font_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const unsigned char shardfall_font_begin[];
extern "C" const unsigned char shardfall_font_end[];

namespace shardfall {

const unsigned char* fontData() { return shardfall_font_begin; }
std::size_t fontSize() { return static_cast<std::size_t>(shardfall_font_end - shardfall_font_begin); }

}  // namespace shardfall
