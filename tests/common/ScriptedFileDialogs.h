#pragma once
// The file dialogs answered from a script: each kind of dialog takes the
// next answer of its queue (an empty queue or an empty answer is a cancel)
// and records what it was asked. While one lives it answers every dialog
// in place of the real ones; the previous responder comes back when it goes.

#include "base/ui/FileDialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace qlx::test {

class ScriptedFileDialogs : public IFileDialogResponder {
public:
    ScriptedFileDialogs()
        : m_previous(SetFileDialogResponder(this))
    {
    }
    ~ScriptedFileDialogs() override { SetFileDialogResponder(m_previous); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    std::optional<TOpenDialogResult> Open(QWidget*, const TOpenDialogRequest& r) override
    {
        return Answer(openAsked, r, opens);
    }
    std::optional<QString> Save(QWidget*, const TSaveDialogRequest& r) override { return Answer(saveAsked, r, saves); }
    std::optional<TTemplateDialogResult> Template(QWidget*, const TTemplateDialogRequest& r) override
    {
        return Answer(templateAsked, r, templates);
    }
    std::optional<QString> InputBox(QWidget*, const TInputBoxRequest& r) override
    {
        return Answer(inputAsked, r, inputs);
    }
    std::optional<QString> Folder(QWidget*, const TFolderDialogRequest& r) override
    {
        return Answer(folderAsked, r, folders);
    }

    // Queues the files chosen in the next open dialog.
    void ChooseFiles(const QStringList& files, int comboIndex = -1)
    {
        opens.push_back(TOpenDialogResult{files, comboIndex});
    }

    std::deque<std::optional<TOpenDialogResult>> opens;
    std::deque<std::optional<QString>> saves;
    std::deque<std::optional<TTemplateDialogResult>> templates;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> folders;

    QList<TOpenDialogRequest> openAsked;
    QList<TSaveDialogRequest> saveAsked;
    QList<TTemplateDialogRequest> templateAsked;
    QList<TInputBoxRequest> inputAsked;
    QList<TFolderDialogRequest> folderAsked;

private:
    template <class Request, class T>
    static std::optional<T> Answer(QList<Request>& asked, const Request& request, std::deque<std::optional<T>>& queue)
    {
        asked << request;
        if (queue.empty())
            return std::nullopt;
        std::optional<T> answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }

    IFileDialogResponder* m_previous;
};

} // namespace qlx::test
