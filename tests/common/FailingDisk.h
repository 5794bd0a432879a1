#pragma once
// Control of the failing file system linked into the test executables
// (tests/libs/faildisk): writes below a folder fail once a number of bytes
// is used up.

extern "C" {
// From now on, files below folder (an absolute, symlink-free path) take
// bytes more bytes in all; the write that crosses the mark is cut short and
// every later one fails with error (ENOSPC, EFBIG, ...).
__attribute__((visibility("default"))) void QlxFailingDiskArm(const char* folder, long long bytes, int error);
// Back to a normal disk; returns how many writes failed while armed.
__attribute__((visibility("default"))) long long QlxFailingDiskDisarm();
}

#ifdef __cplusplus
#include "base/Exceptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

// Arms the failing disk for the lifetime of the object.
class TFailingDisk {
public:
    TFailingDisk(const QString& folder, long long bytes, int error = ENOSPC)
    {
        // The files are matched by their real path.
        const QString real = QFileInfo(folder).canonicalFilePath();
        QlxFailingDiskArm((real.isEmpty() ? folder : real).toLocal8Bit().constData(), bytes, error);
    }
    ~TFailingDisk() { Disarm(); }
    // Ends the failure early; how many writes failed.
    long long Disarm()
    {
        if (!m_armed)
            return m_failed;
        m_armed = false;
        m_failed = QlxFailingDiskDisarm();
        return m_failed;
    }
    TFailingDisk(const TFailingDisk&) = delete;
    TFailingDisk& operator=(const TFailingDisk&) = delete;

private:
    bool m_armed = true;
    long long m_failed = 0;
};

// What a writer that throws tells the user; empty when it raised nothing.
inline QString MessageOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::exception& e) {
        return qlx::ExceptionText(e);
    }
    return QString();
}

// Runs write with the disk of file's folder failing at each byte of cuts:
// each time the message write returns (empty: it reported success) must
// name the full disk, and file and the folder's listing must stay as they
// were.
inline void ExpectFullDiskKeeps(const QString& file, const std::function<QString()>& write,
                                const std::vector<long long>& cuts)
{
    const auto read = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray before = read();
    const QStringList listing = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const long long cut : cuts) {
        QString message;
        {
            TFailingDisk disk(folder, cut);
            message = write();
            EXPECT_GT(disk.Disarm(), 0) << "nothing was written past byte " << cut;
        }
        EXPECT_TRUE(message.contains(QStringLiteral("No queda espacio en el disco")))
            << "cut at " << cut << ": \"" << message.toStdString() << "\"";
        EXPECT_EQ(read(), before) << QFileInfo(file).fileName().toStdString() << " cut at " << cut;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), listing) << "cut at " << cut;
    }
}
#endif
