// ICON id with lines of `IMAGE "file.xpm" SIZE w h COLOURS n`. The declared size and colour depth
// say which image of the icon this is; the picture must match them.
#include "rc/parse_context.h"
#include "rc/xpm.h"

#include <array>

namespace qvrc {

namespace {

// The message in parseImage spells these sizes out, so a change here must be made there too.
constexpr std::array<int, 4> kIconSides = {16, 20, 32, 40};

bool isIconSide(std::uint32_t side) {
    for (int known : kIconSides) {
        if (static_cast<std::uint32_t>(known) == side) {
            return true;
        }
    }
    return false;
}

// Reads the rest of one IMAGE line and checks the declaration before it opens the picture, so a
// bad size, depth or duplicate is reported without touching the file. The image joins the icon
// only after the picture has been found to match.
bool parseImage(ParseContext& context, Cursor& cursor, int line, IconResource& icon) {
    std::string relative;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t colours = 0;
    if (!context.expectString(cursor, "the quoted path of an .xpm file", relative) ||
        !context.expectWord(cursor, "SIZE") ||
        !context.expectNumber(cursor, "an image width", 0xFFFF, width) ||
        !context.expectNumber(cursor, "an image height", 0xFFFF, height) ||
        !context.expectWord(cursor, "COLOURS") ||
        !context.expectNumber(cursor, "a colour depth", 0xFFFF, colours)) {
        return false;
    }
    // Together with the depth test below, this keeps the numbers small enough for the narrowing
    // casts at the end to lose nothing.
    if (width != height || !isIconSide(width)) {
        return context.fail(cursor, line,
                            "icon image size " + std::to_string(width) + "x" +
                                std::to_string(height) +
                                " is not one of 16x16, 20x20, 32x32, 40x40");
    }
    // This is a number of colours, not of bits per pixel; it is compared with the picture's own
    // count further down.
    if (colours != 2 && colours != 16) {
        return context.fail(cursor, line,
                            "icon colour depth " + std::to_string(colours) + " is not 2 or 16");
    }
    // Size and depth together identify an image: 32x32 in 2 colours and 32x32 in 16 may stand side
    // by side, but not two of either.
    for (const ImageResource& earlier : icon.images) {
        if (earlier.width == width && earlier.colours == colours) {
            return context.fail(cursor, line,
                                "ICON " + std::to_string(icon.id) + " already has a " +
                                    std::to_string(width) + "x" + std::to_string(height) +
                                    " image in " + std::to_string(colours) + " colours");
        }
    }
    // The path is resolved from the file the cursor is in, while messages about the declaration
    // quote it as the script wrote it.
    std::string path = resolveBeside(cursor.file(), relative);
    const SourceText source = context.read(path);
    if (!source.text) {
        return context.fail(cursor, line,
                            "cannot read image file \"" + relative + "\"" + source.because());
    }
    XpmResult xpm = parseXpm(*source.text, path);
    // A fault inside the picture is reported at the picture's own file and line, not at the
    // script's. It must be handled before the image is dereferenced below.
    if (xpm.error) {
        return context.fail(xpm.error->file, xpm.error->line, xpm.error->message);
    }
    const XpmImage& picture = *xpm.image;
    if (static_cast<std::uint32_t>(picture.width) != width ||
        static_cast<std::uint32_t>(picture.height) != height) {
        return context.fail(cursor, line,
                            "\"" + relative + "\" is " + std::to_string(picture.width) + "x" +
                                std::to_string(picture.height) + ", not " + std::to_string(width) +
                                "x" + std::to_string(height));
    }
    // The declared depth is an upper bound: a picture with 9 colours may be declared as 16, one
    // with 17 may not.
    if (static_cast<std::uint32_t>(picture.colours) > colours) {
        return context.fail(cursor, line,
                            "\"" + relative + "\" has " + std::to_string(picture.colours) +
                                " colours, more than " + std::to_string(colours));
    }
    ImageResource image;
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    // The declared depth is stored, not the number of colours counted, so exportIcon ranks images
    // by what the script says.
    image.colours = static_cast<std::uint8_t>(colours);
    image.pixels = picture.pixels;
    icon.images.push_back(std::move(image));
    return true;
}

} // namespace

// Collects the images in a local icon and hands it to the script at END, so a fault in a later
// image discards the earlier ones as well. The id is read first because parseImage names it in its
// message about duplicates.
bool parseIcon(ParseContext& context, Cursor& cursor, int line) {
    IconResource icon;
    if (!context.expectId(cursor, "an icon id", icon.id) ||
        !context.iconIds.claim(context, cursor, line, icon.id)) {
        return false;
    }
    const std::string block = "ICON " + std::to_string(icon.id);
    while (true) {
        BlockStep step = context.step(cursor, block, line);
        if (step == BlockStep::Failed) {
            return false;
        }
        if (step == BlockStep::Ended) {
            context.script.icons.push_back(std::move(icon));
            return true;
        }
        const Token& keyword = cursor.next();
        if (keyword.kind != TokenKind::Word || keyword.text != "IMAGE") {
            return context.fail(cursor, keyword.line,
                                keyword.kind == TokenKind::Word
                                    ? "unknown keyword '" + keyword.text + "' in " + block
                                    : "expected IMAGE or END, found " + describe(keyword));
        }
        // The line of the IMAGE keyword goes along, so faults in the declaration are reported
        // there.
        if (!parseImage(context, cursor, keyword.line, icon)) {
            return false;
        }
    }
}

} // namespace qvrc
