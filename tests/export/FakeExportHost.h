#pragma once
// The export host of the dispatcher tests: a scripted save-name answer, an
// export folder, and the puzzle saved as its XML.

#include "export/Exporter.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"

#include <QStringList>

#include <pugixml.hpp>

#include <initializer_list>
#include <sstream>

namespace qlx::test {

class FakeExportHost : public IExportHost {
public:
    explicit FakeExportHost(const QString& dir)
        : m_dir(dir + u'/')
    {
    }
    QString AskSaveFileName(const QString& filter, const QString&, const QString&, const QString&) override
    {
        asked << filter;
        return answer;
    }
    QString ExportFormatDir() const override { return m_dir; }
    void SaveXML(TGrid& grid, QIODevice& device, bool excludeSolution, bool) override
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("quorlex");
        TGridXMLOptions o;
        o.IncludeSolution = !excludeSolution;
        QString err;
        grid.GetXML(top, o, err);
        std::ostringstream s;
        doc.save(s);
        device.write(QByteArray::fromStdString(s.str()));
    }
    QString answer; // empty: the user cancels the save dialog
    QStringList asked;

private:
    QString m_dir;
};

// Lines of saved export options, as UTF-8 literals.
inline QStringList OptionLines(std::initializer_list<const char*> lines)
{
    QStringList l;
    for (const char* s : lines)
        l << QString::fromUtf8(s);
    return l;
}

} // namespace qlx::test
