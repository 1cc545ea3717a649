// One running copy per user: the first copy holds a lock file and listens on a local
// socket; a later copy finds the lock taken, asks the running copy to come forward and
// exits.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace rarove::gui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the instance; defaultKey() is the program's, one per user.
    explicit SingleInstance(QString key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultKey();

    // True when this is the only running copy: it then listens for later copies. False
    // when another copy runs: that copy has been asked to come forward (when it answers
    // within a few seconds) and this one should exit.
    bool claim();

signals:
    // A later copy was started: bring the program's window forward.
    void activationRequested();

private:
    bool askRunningCopy();

    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace rarove::gui
