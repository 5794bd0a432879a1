#include "clues/ClueTextFiles.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Font.h"
#include "base/GeneralProcs.h"
#include "base/Streams.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueFieldNames.h"
#include "platform/Locale.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace qlx {

namespace {

constexpr int kMaxBadLines = 100;
constexpr int kProgressMs = 50;

TEncoding EncodingOf(int codePage)
{
    switch (codePage) {
    case 0: return TEncoding::FromCodePage(SystemAnsiCodePage());
    case 1200: return TEncoding::Utf16LE();
    case 1201: return TEncoding::Utf16BE();
    case 65001: return TEncoding::Utf8();
    default: return TEncoding::FromCodePage(uint32_t(codePage));
    }
}

// The file's text after its byte-order mark, in the encoding the mark names
// or else in the given code page.
QString ReadText(const QString& fileName, int codePage, qint64 maxBytes = -1)
{
    int preamble = 0;
    TEncoding enc = DetectFileEncoding(fileName, preamble);
    const bool told = enc.kind != TEncoding::Ansi;
    if (!told)
        enc = EncodingOf(codePage);
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw SimpleMessageException(QStringLiteral("No se puede abrir el archivo %1").arg(fileName));
    f.seek(preamble);
    QByteArray bytes = maxBytes < 0 ? f.readAll() : f.read(maxBytes);
    if (maxBytes >= 0 && (enc.kind == TEncoding::UTF16LE || enc.kind == TEncoding::UTF16BE) && bytes.size() % 2)
        bytes.chop(1);
    // The system's own code page is the choice for files of other systems;
    // a file that is valid UTF-8 (what Linux editors write) is UTF-8.
    if (!told && codePage == 0 && IsValidUtf8(bytes, maxBytes >= 0 && f.bytesAvailable() > 0))
        enc = TEncoding::Utf8();
    // Every clue, answer and note of the file comes through here: what a
    // reader cannot see never enters the database.
    return WithoutInvisibleMarks(enc.Decode(bytes));
}

// One record of a clue file: its text and the number of its first line.
struct TRecord {
    QString Text;
    int Line = 0;
};

// Where the line starting at `from` ends (at its line break or the end).
qsizetype LineEnd(const QString& text, qsizetype from)
{
    const qsizetype lf = text.indexOf(u'\n', from);
    return lf < 0 ? text.size() : lf;
}

// Whether a quoted field is left open at the end of `line`: quotes count
// only where a field starts with one (as the export writes them), and a
// closing quote must end its field.
bool EndsInsideQuotes(QStringView line, QChar delimiter, bool open)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    bool fieldStart = !open;
    while (i < n) {
        const QChar c = line[i];
        if (open) {
            if (c == u'"') {
                if (i + 1 < n && line[i + 1] == u'"') {
                    i += 2;
                    continue;
                }
                open = false;
            }
        } else if (fieldStart && c == u'"') {
            open = true;
        }
        fieldStart = !open && c == delimiter;
        ++i;
    }
    return open;
}

// Whether a record over several lines is one the export writes: each
// quoted field closes right before a delimiter or the record's end, and
// line breaks stand only inside quoted fields.
bool WellFormedRecord(QStringView record, QChar delimiter)
{
    qsizetype i = 0;
    const qsizetype n = record.size();
    while (true) {
        if (i < n && record[i] == u'"') {
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (record[i] == u'"') {
                    if (i + 1 < n && record[i + 1] == u'"') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            if (i < n && record[i] != delimiter && !(record[i] == u'\r' && i + 1 == n))
                return false;
        } else {
            while (i < n && record[i] != delimiter) {
                if (record[i] == u'\n')
                    return false;
                ++i;
            }
        }
        if (i >= n || record[i] != delimiter)
            return true;
        ++i;
    }
}

// The records of a clue file. The export quotes a clue that holds a line
// break and writes the break as it is, so a quoted field may run over
// several lines; its breaks stay in the field. A quote that never closes
// (within a bounded number of lines) is no such field: its line stands
// alone and fails as a line with an odd number of quotes.
std::vector<TRecord> Records(const QString& text, QChar delimiter)
{
    constexpr int kMaxLinesInField = 200;
    std::vector<TRecord> out;
    qsizetype pos = 0;
    int lineNo = 0;
    const auto chopCr = [](QString s) {
        if (s.endsWith(u'\r'))
            s.chop(1);
        return s;
    };
    while (pos < text.size()) {
        const qsizetype end = LineEnd(text, pos);
        ++lineNo;
        const QStringView first = QStringView(text).mid(pos, end - pos);
        if (end < text.size() && EndsInsideQuotes(first, delimiter, false)) {
            // Look for the line that closes the field.
            qsizetype e = end;
            int extra = 0;
            bool closed = false;
            while (e < text.size() && extra < kMaxLinesInField) {
                const qsizetype next = LineEnd(text, e + 1);
                ++extra;
                const QStringView joined = QStringView(text).mid(pos, next - pos);
                if (!EndsInsideQuotes(joined, delimiter, false)) {
                    e = next;
                    closed = WellFormedRecord(joined, delimiter);
                    break;
                }
                e = next;
            }
            if (closed) {
                out.push_back({chopCr(text.mid(pos, e - pos)), lineNo});
                lineNo += extra;
                pos = e + 1;
                continue;
            }
        }
        out.push_back({chopCr(first.toString()), lineNo});
        pos = end + 1;
    }
    return out;
}

class TTicker {
public:
    explicit TTicker(IClueFileProgress* p)
        : m_p(p)
    {
        m_timer.start();
    }
    // Reports now and then; raises EAbort when the user stopped.
    void Step(qint64 done, qint64 total)
    {
        if (!m_p || (!m_first && m_timer.elapsed() < kProgressMs))
            return;
        m_first = false;
        m_timer.restart();
        m_p->Progress(done, total);
        if (m_p->Aborted())
            throw EAbort();
    }

private:
    IClueFileProgress* m_p;
    QElapsedTimer m_timer;
    bool m_first = true;
};

bool IsStandard(const QString& name)
{
    for (const char* s : {"Word", "Clue", "Date", "Citation"})
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int ClueFileCodePage(const TEncoding& encoding)
{
    switch (encoding.kind) {
    case TEncoding::UTF8: return 65001;
    case TEncoding::UTF16LE: return 1200;
    case TEncoding::UTF16BE: return 1201;
    case TEncoding::CodePage: return int(encoding.codePage);
    case TEncoding::Ansi: break;
    }
    return 0;
}

QStringList SplitClueLine(const QString& line, QChar delimiter)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString field;
        if (i < n && line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Text after the closing quote belongs to the field.
            while (i < n && line[i] != delimiter)
                field += line[i++];
        } else {
            while (i < n && line[i] != delimiter)
                field += line[i++];
        }
        fields << field;
        if (i >= n)
            break;
        ++i; // the delimiter; a final one leaves an empty last field
    }
    return fields;
}

QString QuoteClueField(const QString& field, QChar delimiter)
{
    bool quote = false;
    for (QChar c : field)
        if (c == u'"' || c == delimiter || c == u' ' || c.unicode() < 32) {
            quote = true;
            break;
        }
    if (!quote)
        return field;
    QString s = field;
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

void ImportClueTextFile(const QString& textFile, const QString& dbFile, IClueFileProgress* progress,
                        const TClueImportOptions& options, QStringList* badLines, TClueImportCleaned* cleaned)
{
    const QString text = ReadText(textFile, options.CodePage);
    const std::vector<TRecord> records = Records(text, options.Delimiter);

    QStringList columns = options.Columns.isEmpty() ? QStringList{QStringLiteral("Word"), QStringLiteral("Clue"),
                                                                  QStringLiteral("Date"), QStringLiteral("Citation")}
                                                    : options.Columns;
    DisplayToFieldNames(columns);
    auto position = [&](const char* name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int wordPos = position("Word"), cluePos = position("Clue"), datePos = position("Date");
    if (wordPos < 0 || cluePos < 0)
        throw SimpleMessageException(QStringLiteral("Faltan las columnas Palabra y Pista"));

    // Another program's import or merge into the same database goes first:
    // this one waits for it, its window saying for whom, and a stop ends
    // the wait with the database as the other left it.
    const auto lock = LockClueDatabaseForWriting(dbFile, [progress](const QString& holder) {
        if (!progress)
            return true;
        progress->WaitingFor(holder);
        return !progress->Aborted();
    });

    // The rows go to a temporary file beside the target, which replaces the
    // target only at the end.
    const QFileInfo target(dbFile);
    QString tmpName;
    {
        QTemporaryFile tmp(OwnTempTemplate(target.absolutePath(), QStringLiteral(".tmp")));
        if (!tmp.open())
            throw SimpleMessageException(QStringLiteral("No se puede crear el archivo %1").arg(tmp.fileName()));
        tmpName = tmp.fileName();
    } // removed again: SQLite makes the file
    TClueDatabase keys(QString(), false, options.Indexing);
    try {
        {
            TSqliteDb db(tmpName, TSqliteDb::Open::CreateIfMissing);
            TSqliteTransaction tr(db);
            db.Exec(kCreateCluesTableSQL);
            for (const QString& c : columns)
                if (!IsStandard(c))
                    db.Exec(QStringLiteral("ALTER TABLE tblClues ADD %1 TEXT").arg(TSqliteDb::QuoteName(c)));
            QStringList names{QStringLiteral("\"EQUIV\"")}, marks{QStringLiteral("?")};
            for (const QString& c : columns) {
                names << db.QuoteIdent(QStringLiteral("tblClues"), c);
                marks << QStringLiteral("?");
            }
            TSqliteStmt insert = db.Prepare(
                QStringLiteral("INSERT INTO \"tblClues\" (%1) values (%2)").arg(names.join(u','), marks.join(u',')));
            TTicker ticker(progress);
            qint64 done = 0;
            const qint64 total = text.size();
            for (const TRecord& record : records) {
                const QString& line = record.Text;
                const int lineNo = record.Line;
                done += line.size() + 1;
                ticker.Step(done, total);
                if (lineNo == 1 && options.HasHeaders)
                    continue;
                if (line.trimmed().isEmpty())
                    continue;
                try {
                    if (line.count(u'"') % 2 != 0)
                        throw SimpleMessageException(QStringLiteral("comillas"));
                    QStringList fields = SplitClueLine(line, options.Delimiter);
                    while (!fields.isEmpty() && fields.last().trimmed().isEmpty())
                        fields.removeLast();
                    // A row without a word or a clue is not taken, and is
                    // listed with the lines that were not.
                    if (fields.size() <= std::max(wordPos, cluePos) || fields[wordPos].trimmed().isEmpty()
                        || fields[cluePos].trimmed().isEmpty())
                        throw SimpleMessageException(QStringLiteral("vacía"));
                    const QString key = keys.IndexKeyStr(fields[wordPos]);
                    if (key.isEmpty())
                        throw SimpleMessageException(QStringLiteral("sin letras"));
                    if (key.size() > kMaxClueKeyLength)
                        throw SimpleMessageException(QStringLiteral("clave larga"));
                    insert.Reset();
                    insert.ClearBindings();
                    insert.Bind(1, key);
                    QString cleanedNote;
                    for (int p = 0; p < columns.size(); ++p) {
                        const QString f = p < fields.size() ? fields[p].trimmed() : QString();
                        if (f.isEmpty()) {
                            insert.BindNull(p + 2);
                        } else if (p == datePos) {
                            QDate d;
                            if (f.size() == 10 && f[4] == u'-')
                                d = ISOStrToDate(f); // a part that is no number fails the line
                            else
                                d = ReadUserDate(f);
                            insert.BindDate(p + 2, d);
                        } else if (p == wordPos) {
                            const QString word = CleanPastedText(f);
                            if (word != f)
                                cleanedNote
                                    = QStringLiteral("Línea %1: \"%2\" guardada como \"%3\"").arg(lineNo).arg(f, word);
                            insert.Bind(p + 2, word);
                        } else {
                            insert.Bind(p + 2, f);
                        }
                    }
                    insert.Exec();
                    if (!cleanedNote.isEmpty() && cleaned) {
                        ++cleaned->Count;
                        if (cleaned->Lines.size() < kMaxBadLines)
                            cleaned->Lines.append(cleanedNote);
                    }
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception&) {
                    if (badLines && badLines->size() < kMaxBadLines)
                        badLines->append(QStringLiteral("Línea %1: %2").arg(lineNo).arg(line));
                }
            }
            // A stop during the last steps still leaves the target as it was.
            const auto stopped = [progress] {
                if (progress && progress->Aborted())
                    throw EAbort();
            };
            stopped();
            db.Exec(kCreateCluesIndexSQL);
            stopped();
            if (options.Indexing != eqAccents) {
                db.Exec(kCreateSettingsSQL);
                db.Exec(QStringLiteral("replace into settings values (?,?)"),
                        {QStringLiteral("indexing"), QString::number(int(options.Indexing))});
            }
            tr.Commit();
        }
        QString why;
        if (!MoveFileOver(tmpName, target.absoluteFilePath(), &why))
            throw SimpleMessageException(QStringLiteral("No se pudo reemplazar el archivo %1: %2").arg(dbFile, why));
    } catch (...) {
        RemoveProgramFile(tmpName, TRemoveWhy::OwnTemporary);
        RemoveProgramFile(tmpName + QStringLiteral("-journal"), TRemoveWhy::OwnTemporary);
        throw;
    }
}

qsizetype ExportClueTextFile(TClueDatabase& db, const QString& fileName, const QStringList& columns,
                             TClueExportEncoding encoding, IClueFileProgress* progress)
{
    TSqliteDb& con = db.Con();
    QStringList quoted;
    int dateCol = -1;
    for (int i = 0; i < columns.size(); ++i) {
        quoted << con.QuoteIdent(QStringLiteral("tblClues"), columns[i]);
        if (columns[i].compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0)
            dateCol = i;
    }
    if (quoted.isEmpty())
        throw SimpleMessageException(QStringLiteral("No hay columnas para exportar"));
    const QChar sep
        = QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0 ? u'\t' : u',';
    const qint64 total = con.ScalarInt(QStringLiteral("select count (*) from tblClues"));
    TSqliteStmt st = con.Prepare(QStringLiteral("select %1 from tblClues").arg(quoted.join(u',')));
    QString out;
    TTicker ticker(progress);
    qint64 done = 0;
    while (st.Step()) {
        QStringList fields;
        for (int c = 0; c < quoted.size(); ++c) {
            if (c == dateCol)
                fields << (st.IsNull(c) ? QString() : DateToISOStr(st.Date(c)));
            else
                fields << QuoteClueField(st.Text(c), sep);
        }
        out += fields.size() == 1 && fields[0].isEmpty() ? QStringLiteral("\"\"") : fields.join(sep);
        out += QStringLiteral("\r\n");
        ticker.Step(++done, total);
    }
    TEncoding enc = TEncoding::Utf8();
    if (encoding == TClueExportEncoding::Utf16)
        enc = TEncoding::Utf16LE();
    else if (encoding == TClueExportEncoding::Ansi)
        enc = TEncoding::FromCodePage(SystemAnsiCodePage());
    const qsizetype lost = enc.UnencodableCount(out);
    SaveTextFile(fileName, out, enc);
    return lost;
}

namespace {

// The delimiter under which every record read splits into one and the same
// number of fields, at least two, each quoted field closed where it should
// be: what the export writes. The delimiter the export gives a file of this
// name is tried first, so that a clue holding another delimiter does not
// decide. None when no delimiter fits every record.
QChar ConsistentDelimiter(const QString& text, const QString& fileName, bool hasHeaders, bool cut)
{
    constexpr size_t kSampleRecords = 500;
    const bool txt = QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
    const QChar first = txt ? QChar(u'\t') : QChar(u',');
    for (QChar d : {first, QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        std::vector<TRecord> records = Records(text, d);
        // The last record of a file read in part may be cut short.
        if (cut && !records.empty())
            records.pop_back();
        qsizetype fields = -1;
        bool fits = true;
        size_t seen = 0;
        for (size_t i = 0; i < records.size() && seen < kSampleRecords && fits; ++i) {
            if (i == 0 && hasHeaders)
                continue;
            const QString& line = records[i].Text;
            if (line.trimmed().isEmpty())
                continue;
            ++seen;
            const qsizetype n = SplitClueLine(line, d).size();
            fits = n >= 2 && (fields < 0 || n == fields) && WellFormedRecord(line, d);
            fields = n;
        }
        if (fits && seen > 0)
            return d;
    }
    return QChar();
}

} // namespace

std::vector<QStringList> PreviewClueTextFile(const QString& fileName, int codePage, QChar& delimiter, bool hasHeaders,
                                             bool guess)
{
    // 31 records of clues are far below this; the guess reads all of it.
    constexpr qint64 kPreviewBytes = 256 * 1024;
    const QString text = ReadText(fileName, codePage, kPreviewBytes);
    const QChar consistent
        = guess ? ConsistentDelimiter(text, fileName, hasHeaders, QFileInfo(fileName).size() > kPreviewBytes) : QChar();
    if (!consistent.isNull()) {
        delimiter = consistent;
    } else if (guess) {
        // No delimiter fits every record: the first non-empty line after
        // the header decides.
        qsizetype pos = 0;
        for (int lineNo = 1; pos < text.size(); ++lineNo) {
            const qsizetype end = LineEnd(text, pos);
            const QString line = text.mid(pos, end - pos).trimmed();
            pos = end + 1;
            if ((lineNo == 1 && hasHeaders) || line.isEmpty())
                continue;
            for (QChar d : {QChar(u'\t'), QChar(u';'), QChar(u',')})
                if (line.contains(d) && SplitClueLine(line, d).size() > 1) {
                    delimiter = d;
                    break;
                }
            break;
        }
    }
    if (delimiter.isNull())
        delimiter = u',';
    std::vector<TRecord> records = Records(text, delimiter);
    if (records.size() > 31)
        records.resize(31);
    std::vector<QStringList> rows;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == 0 && hasHeaders)
            continue;
        const QString& line = records[i].Text;
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = SplitClueLine(line, delimiter);
        if (fields.size() > 1 && !line.trimmed().isEmpty())
            rows.push_back(fields);
    }
    return rows;
}

bool GetOldDatabaseCharsets(const QString& fileName, int& charset1, int& charset2)
{
    const QFileInfo fi(fileName);
    QFile f(QDir(fi.absolutePath()).filePath(fi.completeBaseName() + QStringLiteral(".~ix")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    qint32 marker = 0;
    s >> marker;
    if (s.status() != QDataStream::Ok || marker != -1)
        return false;
    try {
        TFont a, b;
        ReadFontFromStream(f, a);
        ReadFontFromStream(f, b);
        charset1 = a.Charset();
        charset2 = b.Charset();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace qlx
