// RTF clue text: the three ways the program reads it (into a rich-text
// document, to plain text, and to HTML for the web pages).

#include "FuzzSupport.h"

#include "richtext/RTFToHTML.h"
#include "richtext/RichDocument.h"

#include <QTextDocument>

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString rtf = QString::fromLatin1(qlx::fuzz::Bytes(data, size));
    qlx::fuzz::Refusing([&] {
        QTextDocument doc;
        qlx::SetDocumentRTF(doc, rtf);
        (void)qlx::DocumentText(doc);
        (void)qlx::RTFToPlainText(rtf);
        (void)qlx::RTFToHTML(rtf, QString(), size % 2 == 0);
    });
    return 0;
}
