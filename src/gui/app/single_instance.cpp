#include "gui/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace rarove::gui {

namespace {
constexpr int kAnswerWaitMs = 2000;
constexpr int kConnectTries = 10;
const QByteArray kRaise = QByteArrayLiteral("raise\n");
}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent), key_(std::move(key)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = QDir::homePath();
    // The user's name may hold characters a socket name cannot.
    const QByteArray digest = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("rarove-2010-") + QString::fromLatin1(digest.toHex().left(16));
}

bool SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + QStringLiteral(".lock")));
    lock_->setStaleLockTime(0);  // a lock left by a dead process is taken over at once
    if (!lock_->tryLock(0)) {
        lock_.reset();
        askRunningCopy();
        return false;
    }
    // The lock is ours: a socket left behind by a crashed copy can go.
    QLocalServer::removeServer(key_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // The request may be read before or together with the disconnection.
            auto read = [this, socket] {
                if (socket->readAll().contains(kRaise.trimmed())) emit activationRequested();
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            connect(socket, &QLocalSocket::disconnected, this, [socket, read] {
                read();
                socket->deleteLater();
            });
        }
    });
    server_->listen(key_);
    return true;
}

bool SingleInstance::askRunningCopy() {
    // The running copy may still be starting and not listen yet.
    for (int i = 0; i < kConnectTries; ++i) {
        QLocalSocket socket;
        socket.connectToServer(key_);
        if (socket.waitForConnected(kAnswerWaitMs / kConnectTries)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(kAnswerWaitMs);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(kAnswerWaitMs / kConnectTries);
    }
    return false;
}

}  // namespace rarove::gui
