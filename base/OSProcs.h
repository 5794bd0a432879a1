#pragma once
// How both programs reach the operating system: special folders, temporary
// files, processes, file operations, power and memory state, the machine
// hive test, the build date, word-list backup names and opening addresses.
// Message boxes are in platform/MsgBox.h, integer registry defaults
// (ReadRegIntDef) in platform/Registry.h.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

class QProcess;

#include <cstdint>
#include <functional>

class QScreen;

namespace qlx {

// ---- Folders, files and processes ------------------------------------------

// The folder of the given index (0 desktop, 1 application data, 2 templates,
// ... 24 common application data) with a trailing "/"; empty when the system
// has none. An index outside 0..24 raises SimpleMessageException.
QString GetSpecialFolder(int index);

// A new empty file with an unpredictable name beginning "tmp" in the user's
// temporary folder; raises SimpleMessageException when it cannot be made.
QString GetTempFile();

// A new folder of this program's own in the temporary folder for files
// another program opens after we hand them over (so they outlive the
// call): named "Quorlex-" and six random characters, marked with this
// process's id. It stays until RemoveKeptTempFolders runs as the program
// ends, or, after a crash, until RemoveStaleTempFolders at a later start.
// Empty when it cannot be made.
QString MakeKeptTempFolder();
// Removes the folders MakeKeptTempFolder made in this process.
void RemoveKeptTempFolders();
// Removes the marked folders under root (default: the temporary folder)
// whose process no longer runs; returns how many went. Folders without our
// mark, or of a program still running, stay.
int RemoveStaleTempFolders(const QString& root = QString());

// Starts program with the arguments as they are (no shell ever parses
// them). With wait, returns only when the program has ended. Returns whether
// the program was started. hidden is kept for callers; programs here get no
// console window either way.
bool RunProgram(const QString& program, const QStringList& arguments, bool hidden, bool wait);

// Whether the file exists, without touching removable or optical media or
// paths on no mounted volume: for those the answer is assumeOnOtherDrives.
bool SafeFileExists(const QString& fileName, bool assumeOnOtherDrives);

// Makes the file writable, then deletes it.
bool ForceDeleteFile(const QString& fileName);

// Moves the file or folder to the trash. Unless noConfirm, the user is asked
// first ("No" aborts, giving False). owner is the owner of that question.
bool DeleteToRecycleBin(void* owner, const QString& path, bool noConfirm);

// Copies files only (source a file or a mask such as "/a/*.txt"), replacing
// existing ones; destination is a folder or, for a single file, a file name.
bool ShellCopy(const QString& source, const QString& destination);

// Copies (replacing) or moves every file matching mask into destFolder; with
// skipExisting a file whose destination exists is passed over. Stops at the
// first failure; returns whether every attempt succeeded.
bool CopyFilesByMask(const QString& mask, const QString& destFolder, bool move, bool skipExisting);

// The last-write time; invalid when the file does not exist.
QDateTime GetFileDate(const QString& fileName);
// Free bytes available to the caller on the folder's volume (-1 if unknown).
int64_t GetDiskFree(const QString& folder);
// When the running program was built.
QDateTime GetBuildDate();

// The largest word list the program works with: a merge or a rewrite holds
// every word of a list in memory, and a list past this size would need
// gigabytes. A list unpacked from an archive is refused past it.
constexpr qint64 kMaxWordListBytes = qint64(256) << 20;
// "La lista de palabras %1 pasa de 256 MB, ..." for the refusal.
QString WordListTooLargeText(const QString& name);

// The list a backup belongs to: its file name without the folder, ".lst" and
// the date-and-number part ("English.2024-05-01-2.lst" gives "English").
QString BackupListName(const QString& path);

// Whether a file name has the form of a backup copy,
// <root>.yyyy-mm-dd-n.lst with a real date and n from 1 to 99; a list that
// merely lies in the folder has not.
bool IsListBackupFile(const QString& fileName);

// The name for a copy of a replaced word list. A backup of the list that
// holds the list's very bytes (size and digest) already keeps this version:
// its name comes back, and nothing need be copied. Otherwise a free name,
// backupFolder + name + "." + ISO date of the list file + "-" + n + ".lst";
// an existing backup is never offered to be written over, whatever its
// date. Ends with EAbort when the backup folder is the list's own folder
// or cannot be made.
// When all 99 numbers of that date are taken, the oldest of those backups
// is deleted and its name returned.
QString GetListBackupName(const QString& backupFolder, const QString& listFile);

// Keeps the list file's current version among the backups: copied to a new
// name, or, when a backup holds it already, that backup's date is made
// today's (the version was in use until now, and the age limit counts from
// then). False when no copy could be written, the cause in *reason; EAbort
// when the backup folder is the list's own folder. Each backup's digest is
// computed once and kept in the backup folder with the file's size, time
// and inode, so a change costs the same however many backups there are.
bool KeepListBackup(const QString& backupFolder, const QString& listFile, QString* reason = nullptr);

// ---- System state ----------------------------------------------------------

// True when the machine runs on battery and its charge is below percent.
bool IsBatteryBelow(int percent);
// The folder of the power-supply descriptions (default /sys/class/power_supply).
void SetPowerSupplyRoot(const QString& folder);
// The memory-information file (default /proc/meminfo).
void SetMemInfoFile(const QString& fileName);

// The program runs on a current system: features of newer systems exist.
bool IsWin10OrLater();
// Thread power throttling does not exist here: nothing to switch.
bool SupportsPowerThrottling();
void SetThreadPowerThrottling(bool enable, void* thread = nullptr);

// The user's interface language: the language of the installed edition.
QString GetUserUILanguage();

// Whether the machine hive may be written (tried once, then remembered).
bool CanWriteMachineKey();

// Available physical memory in bytes, never above the memory cap.
uint64_t GetAvailMemory();
constexpr uint64_t kMemoryCap = 0xFFFFFFFFull;
// Total physical memory in bytes (0 when unknown), not capped: a rule that
// weighs a picture against it must not overflow 32 bits.
uint64_t GetTotalMemory();
// Available physical memory in bytes as the system reports it (no cap): the
// budget of work that grows with the machine, such as parallel fill workers.
uint64_t GetAvailMemoryBytes();
// The memory this process holds in physical memory now (its resident set),
// in bytes; 0 when unknown.
uint64_t GetResidentBytes();
// Hands the memory the program has freed back to the system (the allocator
// otherwise keeps it for the threads that freed it).
void ReturnFreedMemory();
// From here on, memory that threads free goes back to the system soon
// instead of staying with each thread's allocator (set once).
void KeepFreedMemorySmall();

// ---- Other programs ------------------------------------------------------------

// A program whose output nobody reads: both its streams go to the null
// device before it starts, so that nothing it writes piles up in memory.
void DiscardOutput(QProcess& process);

// ---- Windows ---------------------------------------------------------------

// The rectangle moved and shrunk into the work area.
QRect FitRectToWorkArea(const QRect& rect, const QRect& workArea);

// ---- Addresses ---------------------------------------------------------------

// Set from the "No URLs" setting: while set, OpenURL opens nothing.
void SetNoURLs(bool on);
bool NoURLs();

// Opens a web or mail address. An address without a scheme gets https. Only
// http, https (with a host) and mailto addresses are opened; local paths and
// every other scheme are refused. With addTag an address without a query gets
// "/?QX" (no path) or "?QX" (with a path). Returns whether it was handed on.
bool OpenURL(const QString& url, bool addTag = false);

// Opens a local file (a page that the program itself just wrote, a document
// the user chose) as a local file URL through the same opener; refused
// (false) for anything but an existing regular file.
bool OpenLocalPage(const QString& fileName);
// Opens an existing folder in the file browser through the same opener;
// refused (false) for anything but a folder.
bool OpenLocalFolder(const QString& folder);

// The address after the scheme and tag steps, or an empty URL when it would
// be refused.
QUrl URLToOpen(const QString& url, bool addTag);

// What actually opens an address (default: the desktop's handler). Tests and
// embedders replace it; returns the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);

// Logical pixels per inch of a screen (the primary one when none is given),
// 96 without a screen.
int ScreenPixelsPerInch(const QScreen* screen = nullptr);

} // namespace qlx
