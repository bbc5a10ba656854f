/*
 * Renders text by turning UTF-8 into positioned quads that sample glyph bitmaps kept in a texture
 * atlas shared by the fonts. Layout asks the glyph cache for each character. On a miss the cache
 * picks a face from the fallback chain, rasterises with FreeType and copies the coverage into the
 * atlas. Lines are then broken on the summed advances and placed with y pointing up. Fallbacks
 * belong in place before text is drawn, since a cached glyph is not looked up again. Faces hold
 * one current pixel size, so it is set before each size-dependent FreeType call.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/platform/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zelvar {

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// One FreeType library for the process; fonts may outlive any owner we could give it.
FT_Library library() {
    // The result is kept even when the start fails, so a null library stays null and each later
    // load returns nullptr.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::error("FreeType cannot start");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

// Shelf packing into pages: glyphs of similar size share rows, which suits text well.
struct Atlas {
    std::vector<std::shared_ptr<Texture>> pages;
    int x = 0, y = 0, shelfHeight = 0;
    Rect whiteUv;

    void newPage() {
        auto t = std::make_shared<Texture>(Image(Font::kPageSize, Font::kPageSize, Rgba(1, 1, 1, 0)));
        t->name = "glyph atlas " + std::to_string(pages.size());
        t->setWrapMode(WrapMode::Clamp);
        t->setFilterMode(FilterMode::Bilinear);
        pages.push_back(std::move(t));
        // The new page starts with an empty shelf at the bottom left. The space left on the
        // previous page is not used again.
        x = y = shelfHeight = 0;
        if (pages.size() == 1) {
            // 3 x 3 opaque texels; sampling the middle one reads pure white even when filtered.
            int page = 0, wx = 0, wy = 0;
            // This calls back into place(), which is fine because the page is already in the list
            // and the cursor has just been reset.
            place(3, 3, page, wx, wy);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) pages[0]->image().pixel(wx + i, wy + j)[3] = 255;
            const float inv = 1.0f / float(Font::kPageSize);
            // The rectangle has no extent, so each corner of a quad samples the same point. With
            // the block at 0, 0 that is 1.5 / 1024, the centre of the middle texel.
            whiteUv = {(float(wx) + 1.5f) * inv, (float(wy) + 1.5f) * inv, 0.0f, 0.0f};
        }
    }
    // Finds room for w x h (with a pixel of padding); false when it can never fit.
    bool place(int w, int h, int& page, int& px, int& py) {
        const int pad = 1;
        // Checked before any page is made. With 1024-pixel pages the largest glyph side that fits
        // is 1023.
        if (w + pad > Font::kPageSize || h + pad > Font::kPageSize) return false;
        if (pages.empty()) newPage();
        // The row is full: the next shelf starts above the tallest glyph of this one. At x = 1000
        // a glyph 30 wide needs 1031 columns and moves up.
        if (x + w + pad > Font::kPageSize) {
            y += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        if (y + h + pad > Font::kPageSize) newPage();
        page = int(pages.size()) - 1;
        px = x;
        py = y;
        // The extra pixel stays transparent, so bilinear filtering at a glyph's edge does not pick
        // up its neighbour.
        x += w + pad;
        shelfHeight = std::max(shelfHeight, h + pad);
        return true;
    }
};

Atlas& atlas() {
    static Atlas a;
    return a;
}

// Holds the shared default font. It is handed out by reference so that defaultFont() can fill it
// and resetStatics() can empty it.
std::shared_ptr<Font>& defaultSlot() {
    static std::shared_ptr<Font> f;
    return f;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x3000 || c == U'\r'; }

// Scripts written without spaces may break between any two characters.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

} // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    std::string family;
    int currentSize = 0;
    bool kerning = false;
    std::vector<std::shared_ptr<Font>> fallbacks;
    struct Entry {
        Glyph glyph;
        // Not owning: it points to this Impl or to that of a font in the fallback chain, which the
        // shared pointers in fallbacks keep alive.
        Impl* owner = nullptr;
        FT_UInt index = 0;
    };
    // layout() holds pointers to entries while it adds more. That works because unordered_map does
    // not move its elements when it grows; a flat container here would leave them dangling.
    std::unordered_map<uint64_t, Entry> glyphs;
    std::unordered_map<int, LineMetrics> lineMetrics;

    // currentSize must follow the face exactly, so sizes are changed only through here. Zero means
    // none set yet, and callers pass at least 1.
    void setSize(int px) {
        if (currentSize == px) return;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        currentSize = px;
    }

    // Which face of the chain draws c, and its glyph index there (index 0: nobody has it).
    std::pair<Impl*, FT_UInt> resolve(char32_t c) {
        if (FT_UInt i = FT_Get_Char_Index(face, FT_ULong(c))) return {this, i};
        // Depth first: a fallback's own fallbacks are searched before the next one in the list.
        for (auto& f : fallbacks)
            if (auto r = f->impl_->resolve(c); r.second) return r;
        return {this, 0};
    }

    Entry& entry(char32_t c, int px) {
        // The low 12 bits hold the size, which callers clamp to 512, so it cannot run into the
        // character. 'A' (0x41) at 16 px gives 0x41010.
        const uint64_t key = (uint64_t(c) << 12) | uint64_t(px);
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        Entry e;
        auto [owner, index] = resolve(c);
        e.owner = owner;
        e.index = index;
        e.glyph.found = index != 0;
        // The size goes to the face that draws the glyph, which may be a fallback with a different
        // current size.
        owner->setSize(px);
        // Index 0 loads too and draws the face's missing-character box. If loading fails, the
        // entry is cached with no advance and no page, so it is not tried again.
        if (FT_Load_Glyph(owner->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            FT_GlyphSlot slot = owner->face->glyph;
            // FreeType gives advances in 1/64 pixel: 640 is 10 pixels.
            e.glyph.advance = float(slot->advance.x) / 64.0f;
            e.glyph.bearingX = float(slot->bitmap_left);
            e.glyph.bearingY = float(slot->bitmap_top);
            const FT_Bitmap& bm = slot->bitmap;
            int w = int(bm.width), h = int(bm.rows);
            int page = 0, ax = 0, ay = 0;
            // When any of these fails the page stays -1: the glyph still moves the pen but gives
            // no quad. place() comes last because it uses up atlas room.
            if (w > 0 && h > 0 && !isSpace(c) && bm.pixel_mode == FT_PIXEL_MODE_GRAY && atlas().place(w, h, page, ax, ay)) {
                auto& tex = atlas().pages[size_t(page)];
                Image& img = tex->image();
                for (int r = 0; r < h; ++r) {
                    const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
                    const int dy = ay + (h - 1 - r); // bitmap rows run top down, the atlas bottom up
                    for (int col = 0; col < w; ++col) img.pixel(ax + col, dy)[3] = src[col];
                }
                tex->applyRegion(ax, ay, w, h);
                const float inv = 1.0f / float(kPageSize);
                e.glyph.width = w;
                e.glyph.height = h;
                e.glyph.page = page;
                e.glyph.uv = {float(ax) * inv, float(ay) * inv, float(w) * inv, float(h) * inv};
            }
        }
        return glyphs.emplace(key, e).first->second;
    }

    float kern(const Entry& a, const Entry& b, int px) {
        // Kerning pairs exist only within one face, so a Latin letter next to a fallback's
        // character gets none, nor does a missing glyph.
        if (a.owner != b.owner || !a.owner->kerning || !a.index || !b.index) return 0.0f;
        a.owner->setSize(px);
        FT_Vector d{};
        if (FT_Get_Kerning(a.owner->face, a.index, b.index, FT_KERNING_DEFAULT, &d) != 0) return 0.0f;
        return float(d.x) / 64.0f;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}

Font::~Font() {
    if (impl_->face) FT_Done_Face(impl_->face);
}

std::shared_ptr<Font> Font::load(const std::string& path) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    // make_shared cannot reach the private constructor.
    std::shared_ptr<Font> f(new Font());
    if (FT_New_Face(lib, path.c_str(), 0, &f->impl_->face) != 0) {
        // Keeps the destructor from releasing a face that was never opened.
        f->impl_->face = nullptr;
        Log::error("font '", path, "' cannot be read");
        return nullptr;
    }
    FT_Select_Charmap(f->impl_->face, FT_ENCODING_UNICODE);
    f->impl_->family = f->impl_->face->family_name ? f->impl_->face->family_name : path;
    f->impl_->kerning = FT_HAS_KERNING(f->impl_->face);
    return f;
}

std::shared_ptr<Font> Font::defaultFont() {
    auto& f = defaultSlot();
    if (f) return f;
    auto latin = load(kDejaVu);
    auto cjk = load(kDroid);
    if (latin && cjk) latin->addFallback(cjk);
    // Either font alone is enough. With neither the slot stays empty, and the next call tries the
    // files again.
    f = latin ? latin : cjk;
    if (!f) Log::error("no interface font: install fonts-dejavu-core and fonts-droid-fallback");
    return f;
}

void Font::resetStatics() {
    defaultSlot().reset();
    atlas() = Atlas();
}

void Font::addFallback(std::shared_ptr<Font> fallback) {
    if (fallback && fallback.get() != this) impl_->fallbacks.push_back(std::move(fallback));
}

const std::string& Font::familyName() const { return impl_->family; }

bool Font::hasGlyph(char32_t c) const { return impl_->resolve(c).second != 0; }

std::u32string Font::missingGlyphs(std::string_view utf8) const {
    std::u32string missing;
    for (char32_t c : Utf8::decodeLenient(utf8))
        if (!isSpace(c) && c != U'\n' && !hasGlyph(c)) missing.push_back(c);
    return missing;
}

Font::LineMetrics Font::metrics(float size) const {
    // Sizes are rounded to whole pixels and held to 1..512, the same way as in layout(), so both
    // use the same cache keys: 12.4 becomes 12, and 0 becomes 1.
    const int px = std::clamp(int(std::lround(size)), 1, 512);
    auto it = impl_->lineMetrics.find(px);
    if (it != impl_->lineMetrics.end()) return it->second;
    impl_->setSize(px);
    // These belong to the face's current size, so setSize() has to come first.
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    LineMetrics lm{float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
    impl_->lineMetrics[px] = lm;
    return lm;
}

// The reference stays valid as long as the font lives, even as more glyphs are added.
const Font::Glyph& Font::glyph(char32_t c, int pixelSize) {
    return impl_->entry(c, std::clamp(pixelSize, 1, 512)).glyph;
}

const std::shared_ptr<Texture>& Font::atlasPage(int index) {
    // Gives out-of-range indices, such as the -1 of a glyph without a bitmap, an empty pointer to
    // refer to.
    static const std::shared_ptr<Texture> none;
    auto& pages = atlas().pages;
    return index >= 0 && size_t(index) < pages.size() ? pages[size_t(index)] : none;
}

int Font::atlasPageCount() { return int(atlas().pages.size()); }

const std::shared_ptr<Texture>& Font::whiteTexel(Rect& uv) {
    Atlas& a = atlas();
    if (a.pages.empty()) a.newPage();
    uv = a.whiteUv;
    return a.pages.front();
}

Vec2 Font::measure(std::string_view utf8, float size, float wrapWidth) {
    TextLayout l;
    // Without wrapping the box is just very wide. Upper left suffices, as the anchor does not
    // affect the size.
    layout(utf8, {0, 0, wrapWidth > 0 ? wrapWidth : 1e9f, 0}, size, TextAnchor::UpperLeft, wrapWidth > 0, l);
    return l.size;
}

void Font::layout(std::string_view utf8, const Rect& box, float size, TextAnchor alignment, bool wrap,
                  TextLayout& out, float lineSpacing) {
    // Cleared first, so empty text leaves no quads, no lines and a zero size.
    out.quads.clear();
    out.size = {};
    out.lineCount = 0;
    const int px = std::clamp(int(std::lround(size)), 1, 512);
    const std::u32string text = Utf8::decodeLenient(utf8);
    if (text.empty()) return;

    // Advances with kerning folded into the left character of each pair.
    std::vector<const Impl::Entry*> entries(text.size(), nullptr);
    std::vector<float> adv(text.size(), 0.0f);
    const float spaceAdvance = impl_->entry(U' ', px).glyph.advance;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Line feeds and tabs keep a null entry, so there is no kerning across them and no quad
        // for them.
        if (c == U'\n') continue;
        if (c == U'\t') {
            adv[i] = spaceAdvance * 4.0f;
            continue;
        }
        entries[i] = &impl_->entry(c, px);
        adv[i] = entries[i]->glyph.advance;
        if (i > 0 && entries[i - 1]) adv[i - 1] += impl_->kern(*entries[i - 1], *entries[i], px);
    }

    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    auto widthOf = [&](size_t b, size_t e) {
        while (e > b && isSpace(text[e - 1])) --e; // trailing spaces hang out of the line
        float w = 0;
        for (size_t k = b; k < e; ++k) w += adv[k];
        return w;
    };
    const float maxWidth = wrap ? std::max(box.width, 1.0f) : 1e30f;
    size_t lineStart = 0, breakAt = 0;
    float pen = 0;
    // Runs one step past the end so that the last line is closed like the others. Text ending in a
    // line feed therefore gets a final empty line, and there is always at least one line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            lines.push_back({lineStart, i, widthOf(lineStart, i)});
            lineStart = breakAt = i + 1;
            pen = 0;
            continue;
        }
        const char32_t c = text[i];
        // A break is allowed before such a character, and the check at the end of the loop allows
        // one after it. Being past lineStart keeps a line from becoming empty.
        if (breaksAnywhere(c) && i > lineStart) breakAt = i;
        // Spaces never cause a wrap. With advances of 10 and a width of 35, "aa bb" reaches pen 30
        // after the space; the first b would make 40, so the line is cut at index 3 and measures
        // 20.
        if (!isSpace(c) && pen + adv[i] > maxWidth && i > lineStart) {
            size_t cut = breakAt > lineStart ? breakAt : i; // a word longer than the line breaks anywhere
            lines.push_back({lineStart, cut, widthOf(lineStart, cut)});
            lineStart = cut;
            while (lineStart < i && isSpace(text[lineStart])) ++lineStart;
            breakAt = lineStart;
            pen = 0;
            // The characters from the cut up to i move to the new line, so the pen restarts at
            // their width.
            for (size_t k = lineStart; k < i; ++k) pen += adv[k];
        }
        pen += adv[i];
        if (isSpace(c) || breaksAnywhere(c)) breakAt = i + 1;
    }

    const LineMetrics lm = metrics(float(px));
    // A whole-pixel step keeps each baseline on the pixel grid once the first is rounded.
    const float step = std::round(lm.lineHeight * lineSpacing);
    // Three lines with step 20, ascender 15 and descender -4 give 2 * 20 + 19 = 59.
    const float block = float(lines.size() - 1) * step + (lm.ascender - lm.descender);
    float top;
    switch (alignment) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: top = box.yMax(); break;
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: top = box.center().y + block * 0.5f; break;
    default: top = box.y + block; break;
    }
    // Relies on the order of TextAnchor, in rows of three: MiddleRight is 5, and 5 % 3 is 2.
    const int column = int(alignment) % 3; // 0 left, 1 centre, 2 right
    float widest = 0;
    float baseline = std::round(top - lm.ascender);
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
        float x = box.x;
        if (column == 1) x = box.x + (box.width - line.width) * 0.5f;
        else if (column == 2) x = box.xMax() - line.width;
        x = std::round(x);
        float penX = 0;
        for (size_t k = line.begin; k < line.end; ++k) {
            const Impl::Entry* e = entries[k];
            if (e && e->glyph.page >= 0) {
                const Glyph& g = e->glyph;
                GlyphQuad q;
                // Only the drawn position is rounded; penX keeps its fraction so errors do not add
                // up. Advances of 6.4 place glyphs at 0, 6 and 13. A glyph 13 high with bearingY
                // 10 starts 3 below the baseline.
                q.rect = {x + std::round(penX) + g.bearingX, baseline + g.bearingY - float(g.height), float(g.width), float(g.height)};
                q.uv = g.uv;
                q.page = g.page;
                q.codepoint = text[k];
                out.quads.push_back(q);
            }
            penX += adv[k];
        }
        baseline -= step;
    }
    out.lineCount = int(lines.size());
    out.size = {widest, block};
}

} // namespace zelvar
