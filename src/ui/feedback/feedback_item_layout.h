#pragma once

#include "core/feedback/attachment_rules.h"
#include "core/feedback/link_patterns.h"
#include "services/fabletrove/fabletrove_models.h"
#include "ui/feedback/feedback_v2_style.h"

#include <QImage>
#include <QRect>
#include <QSharedPointer>
#include <QTextLayout>
#include <optional>
#include <vector>

class QPainter;

// What a click on a feedback card or comment landed on.
struct FeedbackHit {
    enum class Kind { none, link, media, reference };
    Kind kind = Kind::none;
    int index = -1; // link or media index
    QString referenceId;
};

// A feedback card or a comment item laid out for one width: the list
// delegates size, paint and hit-test rows from it, so no row is a widget.
class FeedbackItemLayout {
public:
    static FeedbackItemLayout forFeedback(const Feedback &f, int width, std::optional<int> maxLines);
    static FeedbackItemLayout forComment(const Comment &c, const QString &feedbackAuthorId, int width);

    int height() const { return _height; }
    void paint(QPainter &p, QPoint topLeft) const;
    FeedbackHit hitAt(QPoint inItem) const;
    const std::vector<LinkMatch> &links() const { return _links; }
    const std::vector<Attachment> &media() const { return _groups.media; }
    const AttachmentRules::Groups &groups() const { return _groups; }
    // The content as shown (a reply's prefix included).
    const QString &content() const { return _content; }

    // A thumbnail's shape once its bytes are cached, so grids keep it.
    static void noteImageReady(const QString &url);

private:
    struct Badge {
        QString label;
        QColor color;
        bool plain = false;
    };
    void layoutBody(int left, int top, int width, const QFont &font, const QColor &color,
        std::optional<int> maxLines, int maxColumns);
    int layoutBadges(int left, int top, int width);
    void paintBadges(QPainter &p, QPoint o) const;
    void paintAttachments(QPainter &p, QPoint o) const;

    FeedbackV2Style _style;
    int _height = 0;
    QRect _frame; // the card or bubble
    double _radius = 12;
    bool _reply = false;
    QRect _avatar;
    double _avatarRadius = 8;
    double _avatarLetterSize = 10;
    Author _author;
    QString _headerText;
    QFont _headerFont;
    QString _timeText;
    QFont _timeFont;
    QRect _headerRect, _timeRect;
    std::vector<Badge> _headerBadges;
    std::vector<QRect> _headerBadgeRects;

    QString _content;
    std::vector<LinkMatch> _links;
    QSharedPointer<QTextLayout> _text;
    QPoint _textOrigin;
    int _shownLines = 0;
    bool _elided = false;

    AttachmentRules::Groups _groups;
    std::vector<QRect> _mediaRects;
    std::vector<QRect> _refRects;
    std::vector<QRect> _fileRects;

    std::vector<Badge> _badges;
    std::vector<QRect> _badgeRects;
    QString _replyCount;
    QRect _replyCountRect;
};
