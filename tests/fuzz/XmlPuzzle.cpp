// The XML puzzle format, as the open command reads it: size limit, byte-order
// mark, the document, the rectangular puzzle and its grid size, then the
// puzzle into a grid of that size.

#include "FuzzSupport.h"

#include "gridio/FileHeader.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"

#include <pugixml.hpp>

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (qint64(size) > qlx::TXMLLimits::MaxFileBytes)
        return 0;
    QByteArray text = qlx::fuzz::Bytes(data, size);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.size() < 20 || !text.startsWith('<'))
        return 0;
    qlx::fuzz::Refusing([&] {
        pugi::xml_document doc;
        qlx::ParseXMLDocument(text, doc);
        if (!doc.document_element())
            return;
        const pugi::xml_node puzzle = qlx::XMLFindElement(doc.document_element(), "rectangular-puzzle");
        const pugi::xml_node gridNode = puzzle ? qlx::XMLFindElement(puzzle, "grid") : pugi::xml_node();
        if (!puzzle || !gridNode)
            return;
        const int32_t width = qlx::XMLAttrInt(gridNode, "width");
        const int32_t height = qlx::XMLAttrInt(gridNode, "height");
        if (width < 1 || height < 1 || width > qlx::kMaxGridSide || height > qlx::kMaxGridSide)
            return;
        qlx::TGrid grid(width, height);
        grid.LoadFromXML(puzzle);
    });
    return 0;
}
