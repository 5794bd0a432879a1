#pragma once
// Puzzle templates: puzzle files with the extension ".ctm" whose settings
// seed new puzzles. A template is known by its file; its default grid size is
// read from the fixed part of the file without opening it as a puzzle. The
// main window keeps the templates of its template folder in a sorted list.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qlx {

class TTemplate {
public:
    explicit TTemplate(const QString& AName)
        : FileName(AName)
    {
    }

    // The grid size stored in the template: X = columns, Y = rows. Raises
    // EFOpenError when the file cannot be opened and EReadError when it is
    // too short to hold a size.
    QPoint GetDefSizes() const;

    QString FileName;
};

// A sorted list of template names (file names without ".ctm"), each owning
// its TTemplate. Names compare without regard to letter case.
class TTemplateList {
public:
    // Rebuilds the list from the ".ctm" files of a folder.
    void Load(const QString& folder);

    int Count() const { return int(m_items.size()); }
    QString Name(int index) const { return m_items.at(size_t(index)).name; }
    TTemplate& Template(int index) const { return *m_items.at(size_t(index)).tem; }
    QStringList Names() const;
    // -1 when the name is not listed.
    int IndexOf(const QString& name) const;
    bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
    // Adds (or replaces) a name with a template of the given file.
    void Add(const QString& name, const QString& fileName);
    void Remove(const QString& name);
    void Clear() { m_items.clear(); }

private:
    struct Item {
        QString name;
        std::unique_ptr<TTemplate> tem;
    };
    std::vector<Item> m_items;
};

// A name the user typed for a file in one of the program's folders (a
// template name, for instance): it must be a plain name, not a path. Raises
// SimpleMessageException with a message naming the text when it holds a
// separator, is "." or "..", contains "..", or is empty.
void CheckPlainFileName(const QString& name);
bool IsPlainFileName(const QString& name);

} // namespace qlx
