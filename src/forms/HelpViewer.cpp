/*
 * Keeps one help window, held by a guarded pointer, that shows a compiled-in page per topic.
 * ShowTopic records the topic, gets the window from Instance, loads the page PageOf picks and
 * brings the window forward.
 */
#include "HelpViewer.h"

#include "proj/ZqProj.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPointer<THelpViewer> g_viewer;
QString g_lastTopic;
} // namespace

THelpViewer::THelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"HelpViewer"_s);
    // Closing deletes the window; the QPointer then turns null, so the next Instance builds a
    // fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ZqProj::AppTitle + u" - 帮助"_s);
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(u"Browser"_s);
    Browser->setOpenExternalLinks(true);
    Browser->setSearchPaths({ u":/help"_s });
    layout->addWidget(Browser);
}

QString THelpViewer::PageOf(const QString &topic)
{
    const QString page = u":/help/%1.html"_s.arg(topic);
    // An empty topic would name ":/help/.html"; it goes to the contents page, as does a topic with
    // no page.
    if (!topic.isEmpty() && QFile::exists(page))
        return page;
    return u":/help/index.html"_s;
}

void THelpViewer::ShowTopic(const QString &topic)
{
    g_lastTopic = topic;
    THelpViewer *v = Instance();
    // PageOf answers a resource path such as ":/help/index.html"; the "qrc" prefix makes it a URL
    // the browser reads from resources.
    v->Browser->setSource(QUrl(u"qrc"_s + PageOf(topic)));
    v->show();
    v->raise();
    v->activateWindow();
}

QString THelpViewer::LastTopic()
{
    return g_lastTopic;
}

THelpViewer *THelpViewer::Instance()
{
    // A modal dialog blocks every other window but its own children: asked
    // from inside one, the viewer belongs to that dialog so it can be used.
    QWidget *modal = QApplication::activeModalWidget();
    if (g_viewer && g_viewer->parentWidget() != modal) {
        g_viewer->close();
        g_viewer = nullptr;
    }
    if (!g_viewer)
        g_viewer = new THelpViewer(modal);
    return g_viewer;
}
