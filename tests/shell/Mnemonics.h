#pragma once
// The access keys of a window as a user meets them: each visible control's
// "&" letter, with the control it acts on.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <vector>

namespace qlx::test {

// The letter after a single "&" of a caption, or none.
inline QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

// A control a mnemonic names: the widget that gets the Shortcut event, and
// the one it acts on (a label's buddy).
struct TMnemonic {
    QChar letter;
    QWidget* receiver;
    QWidget* control;
};

inline std::vector<TMnemonic> Mnemonics(QWidget* window)
{
    std::vector<TMnemonic> found;
    for (QWidget* x : window->findChildren<QWidget*>()) {
        if (!x->isVisibleTo(window) || x->window() != window)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(x)) {
            if (const QChar c = MnemonicOf(b->text()); !c.isNull())
                found.push_back({c, b, b});
        } else if (auto* l = qobject_cast<QLabel*>(x)) {
            if (const QChar c = MnemonicOf(l->text()); !c.isNull() && l->buddy())
                found.push_back({c, l, l->buddy()});
        } else if (auto* g = qobject_cast<QGroupBox*>(x)) {
            if (const QChar c = MnemonicOf(g->title()); !c.isNull())
                found.push_back({c, g, g});
        } else if (auto* t = qobject_cast<QTabBar*>(x)) {
            for (int i = 0; i < t->count(); ++i)
                if (const QChar c = MnemonicOf(t->tabText(i)); !c.isNull() && t->isTabVisible(i))
                    found.push_back({c, t, t});
        }
    }
    return found;
}

// The letters that two or more visible controls of the window mark, with
// the controls' captions: the toolkit then only moves between them.
inline QStringList SharedMnemonics(QWidget* window)
{
    std::map<QChar, QStringList> by;
    std::map<QTabBar*, int> tabsSeen; // a bar gives one mnemonic a tab, in order
    for (const TMnemonic& m : Mnemonics(window)) {
        QString caption = m.receiver->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(m.receiver))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(m.receiver))
            caption = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(m.receiver))
            caption = g->title();
        else if (auto* t = qobject_cast<QTabBar*>(m.receiver)) {
            int n = tabsSeen[t]++;
            for (int i = 0; i < t->count(); ++i)
                if (!MnemonicOf(t->tabText(i)).isNull() && t->isTabVisible(i) && n-- == 0)
                    caption = t->tabText(i);
        }
        by[m.letter] << caption;
    }
    QStringList shared;
    for (const auto& [letter, captions] : by)
        if (captions.size() > 1)
            shared << QStringLiteral("Alt+%1: %2").arg(letter, captions.join(QStringLiteral(", ")));
    return shared;
}

} // namespace qlx::test
