#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// One frame of a TBmpAnime: a caption and a bitmap. It is owned by the animation and parented
// to it, but is never laid out or drawn by itself, so its position and size stay 0.
class TImageCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QImage Bmp READ Bmp WRITE setBmp NOTIFY bmpChanged)
    Q_PROPERTY(int Left READ Left CONSTANT)
    Q_PROPERTY(int Top READ Top CONSTANT)
    Q_PROPERTY(int Width READ Width CONSTANT)
    Q_PROPERTY(int Height READ Height CONSTANT)

public:
    explicit TImageCtrl(QObject* owner = nullptr);
    ~TImageCtrl() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QImage Bmp() const { return m_bmp; }
    void setBmp(const QImage& bmp);

    int Left() const { return 0; }
    int Top() const { return 0; }
    int Width() const { return 0; }
    int Height() const { return 0; }

signals:
    // The owning animation may have to take the new size; it redraws at its next step.
    void bmpChanged();

private:
    QString m_caption;
    QImage m_bmp;
};
