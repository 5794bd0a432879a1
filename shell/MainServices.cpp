// The main window's services to the rest of the program: the shared clue
// databases that grids and dialogs borrow by file name.

#include "shell/Main.h"
#include "shell/MenuCommand.h"

#include "clues/ClueDatabase.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "newpuzzle/ui/StartWizDi.h"

#include <QCheckBox>
#include <QInputDialog>

#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

const QString kDatabaseExt = QStringLiteral(".cluedatabase");

// One spelling per file: the canonical path of an existing file, else the
// cleaned absolute path. Case counts, as it does for the file system.
QString DatabaseKey(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString TMain::FullDataFilename(const QString& fileName) const
{
    if (fileName.isEmpty())
        return fileName;
    QString s = fileName;
    if (!s.contains(u'/') && !s.contains(u'\\'))
        s = QDir(S.DatabaseDir).filePath(s);
    if (!s.endsWith(kDatabaseExt, Qt::CaseInsensitive))
        s += kDatabaseExt;
    return s;
}

TClueDatabase* TMain::GetDatabase(const QString& fileName, bool noExceptions, bool create)
{
    Q_UNUSED(noExceptions); // never raises: null means "not available"
    if (fileName.isEmpty())
        return nullptr;
    const QString key = DatabaseKey(fileName);
    auto it = Databases.find(key);
    if (it != Databases.end()) {
        ++it->second->RefCount;
        return it->second.get();
    }
    if (!create && !QFileInfo(key).isFile())
        return nullptr;
    try {
        auto db = std::make_unique<TClueDatabase>(key, true, eqAccents);
        TClueDatabase* raw = db.get();
        Databases.emplace(key, std::move(db));
        // The key may have changed now that the file exists.
        const QString now = DatabaseKey(key);
        if (now != key) {
            auto node = Databases.extract(key);
            node.key() = now;
            Databases.insert(std::move(node));
        }
        return raw;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TMain::FreeDatabase(TClueDatabase* db)
{
    if (!db)
        return;
    if (db->RefCount > 0) {
        --db->RefCount;
        return;
    }
    for (auto it = Databases.begin(); it != Databases.end(); ++it) {
        if (it->second.get() == db) {
            Databases.erase(it);
            return;
        }
    }
}

QStringList TMain::GetDatabaseNames() const
{
    QStringList names;
    const QDir dir(S.DatabaseDir);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*") + kDatabaseExt}, QDir::Files, QDir::Name))
        names << f.completeBaseName();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString TMain::DatabaseDisplayName(const QString& fileName) const
{
    const QFileInfo info(fileName);
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (folder.compare(QDir::cleanPath(QFileInfo(S.DatabaseDir).absoluteFilePath()), Qt::CaseInsensitive) == 0)
        return info.completeBaseName();
    QString s = QDir::cleanPath(info.absoluteFilePath());
    if (s.endsWith(kDatabaseExt, Qt::CaseInsensitive))
        s.chop(kDatabaseExt.size());
    return s;
}

TAddPuzCluesServices TMain::AddPuzCluesServices()
{
    TAddPuzCluesServices s;
    s.Pool = this;
    s.ReadInt = [this](const QString& name, int def) { return int(ReadRegInt(name, def)); };
    s.WriteInt = [this](const QString& name, int value) { SaveRegInt(name, value); };
    s.AskNewName = [](QWidget* owner) {
        return QInputDialog::getText(owner, QStringLiteral("Base De Datos De Pista"),
            QStringLiteral("Nombre de base de datos:"));
    };
    return s;
}

QString TMain::DefSudokuCharacters(int W)
{
    QString s;
    if (W <= 9) {
        for (int i = 1; i <= W; ++i)
            s += QChar(u'0' + i);
    } else if (W >= 17 && W <= 26) {
        for (int i = 0; i < W; ++i)
            s += QChar(u'A' + i);
    } else {
        s = QStringLiteral("0123456789");
        for (int i = 0; i < W - 10; ++i)
            s += QChar(u'A' + i);
    }
    return s;
}

QString TMain::GridLibraryFile(const QString& LibName) const
{
    return QDir(S.GridLibraryDir).filePath(LibName + QStringLiteral(".glb"));
}

QStringList TMain::GetGridLibs() const
{
    QStringList names;
    const QDir dir(S.GridLibraryDir);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.glb")}, QDir::Files, QDir::Name)) {
        if (f.suffix().compare(QStringLiteral("glb"), Qt::CaseInsensitive) == 0)
            names << f.completeBaseName();
    }
    return names;
}

void TMain::ShowStartWiz()
{
    delete StartWizard();
    auto* wizard = new TStartWizDi(this, this);
    wizard->setWindowFlag(Qt::Window);
    wizard->SetActivePanel(wizard->FirstTab);
    wizard->ShowAgain->blockSignals(true);
    wizard->ShowAgain->setChecked(S.ShowNewAtStart);
    wizard->ShowAgain->blockSignals(false);
    wizard->show();
}

void TMain::RerunStartWiz(bool wordSearch, QPoint oldSize, int step)
{
    delete StartWizard();
    auto* wizard = new TStartWizDi(this, this);
    wizard->setWindowFlag(Qt::Window);
    wizard->ReRun(wordSearch, oldSize, step);
}

} // namespace qlx
