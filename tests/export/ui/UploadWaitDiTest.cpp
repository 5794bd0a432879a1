// The wait window of a request to the web service: shown over a disabled
// owner, "Cancelar" aborts, the owner is usable again afterwards.

#include "export/ui/UploadWaitDi.h"

#include "TestSupport.h"
#include "WebTestServer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Checks that a running web request can be cancelled from its wait window. RunWebRequest does not
// return until the request is over, so a timer armed beforehand plays the user: it finds the
// window, notes its texts and the owner's state, and clicks the cancel button. The notes are
// compared once the call has returned.
TEST(UploadWaitDi, CancelAbortsTheRequestWhileTheOwnerIsDisabled)
{
    test::TWebTestServer server;
    QLX_REQUIRE_WEB_SERVER(server, server.Start());
    server.SetReply(QStringLiteral("silent"), R"({"silent": true})");
    QWidget owner;
    owner.show();
    bool ownerWasDisabled = false;
    bool cancelUsable = false;
    QString title;
    QString label;
    QTimer::singleShot(300, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The owner is a top-level widget too, so the window is picked by its object name.
            if (w->objectName() != QStringLiteral("UploadWaitDi") || !w->isVisible())
                continue;
            title = w->windowTitle();
            label = w->findChild<QLabel*>(QStringLiteral("ContactLabel"))->text();
            auto* cancel = w->findChild<QPushButton*>(QStringLiteral("CancelBut"));
            ownerWasDisabled = !owner.isEnabled();
            cancelUsable = cancel->isEnabled() && cancel->text() == QStringLiteral("Cancelar");
            cancel->click();
        }
    });
    const TWebResult r = RunWebRequest(&owner, QUrl(server.Url(QStringLiteral("silent")) + "/x.php"));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, QStringLiteral("La transferencia fue cancelada."));
    EXPECT_EQ(title, QStringLiteral("Publicación en la web"));
    EXPECT_EQ(label, QStringLiteral("Contactando al sitio web...."));
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(cancelUsable);
    EXPECT_TRUE(owner.isEnabled());
    // One request had arrived, so the cancel hit a request under way and nothing was sent again.
    EXPECT_EQ(server.Requests().size(), 1);
}

} // namespace
} // namespace qlx
