#pragma once

#include "bean/asset.h"
#include "core/chooser/choose_asset_list.h"

#include <QWidget>

#include <functional>
#include <optional>

// One section of the account grid.
struct AssetGridSection {
    enum class Kind { accounts, none, empty, error };
    Kind kind = Kind::accounts;
    QList<Asset> assets;
};

// The grid form of the account chooser: sections of tiles (an account's icon,
// name and balance, or "No Account"), divided by thin lines; the empty
// section holds the add button. The keyboard walks the tiles with the arrow
// keys and picks the marked one with Enter or Space.
class AssetGridWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<ChooseAssetItem> chooserItems;
        std::function<void(std::optional<Asset>)> onChooseAsset;
        std::function<void()> onAddAsset;
        qint64 chosenAssetId = -1;
    };
    explicit AssetGridWidget(Options options, QWidget *parent = nullptr);

    // Prepared sections stay; "No Account" and the empty entry become their
    // own; consecutive accounts of one type form one section.
    static QList<AssetGridSection> sections(const QList<ChooseAssetItem> &items);
    static int columnCount(double width);
    // The columns shown at that width: the count above, or more where the
    // tiles would grow wider than a phone's (a sheet across a wide window).
    static int shownColumns(double width);
    // Tile width over height; `landscape`: the window is wider than tall.
    static double childAspectRatio(double width, bool landscape);

    const QList<AssetGridSection> &shownSections() const { return _sections; }
    // Where tile `tile` of section `section` lies at the current width.
    QRect tileRect(int section, int tile) const;
    // Where the empty section's add button lies.
    QRect addButtonRect(int section) const;

    // One place the keyboard can stand on: a tile, or the add button
    // (tile 0 of the empty section).
    struct Cell {
        int section = -1;
        int tile = -1;
        bool operator==(const Cell &) const = default;
    };
    QList<Cell> cells() const;
    std::optional<Cell> cursor() const { return _cursor; }
    // The spoken label of a cell: balance and name, the name alone for
    // "No Account".
    QString cellLabel(Cell cell) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QRect cellRect(Cell cell) const;
    std::optional<Cell> cellAt(QPoint at) const;
    void activate(Cell cell);
    Cell startCell() const;
    void moveCursor(Cell cell);
    // The cell above or below `from` nearest to its column; none at the edge.
    std::optional<Cell> verticalNeighbour(Cell from, bool down) const;
    int sectionHeight(const AssetGridSection &s, int width) const;
    int sectionTop(int section, int width) const;
    QSizeF tileSize(int width) const;
    bool landscape() const;

    Options _o;
    QList<AssetGridSection> _sections;
    std::optional<Cell> _cursor;
    std::optional<Cell> _pressed;
    bool _keyboard = false;
};
