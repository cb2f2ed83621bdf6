// The classic chart's mouse and drawing tools: one state machine over the
// picture's press, move, release and double click that selects, highlights
// and drags drawn objects, stretches the drawing of the chosen tool, resizes
// sub-windows and runs the cross-hair, and the erasers and cross-hair keys
// beside it. The window passes its events and shows what the view asks.
#pragma once

#include "base/seam/Seam.h"
#include "charts/Classicchart.h"
#include "charts/Classicdrawing.h"

#include <cstdint>
#include <functional>
#include <string>

// The bar last under the mouse in any classic chart: one for the program.
class TClassicMouseBar {
  public:
    virtual ~TClassicMouseBar() = default;
    virtual int32_t Bar() { return 0; }
    virtual void SetBar(int32_t /*bar*/) {}
};
inline qm::Seam<TClassicMouseBar> ClassicMouseBar{"ClassicMouseBar"};

// Tool numbers; the buttons of the tool bar carry the same numbers, the
// cross-hair's button kButtonCross and the erasers theirs.
enum : int32_t {
    kToolNone = 0,
    kToolHorLine = 1,
    kToolLine = 2,
    kToolRect = 3,
    kToolEllipse = 4,
    kToolFibonacci = 5,
    kToolGannFan = 6,
    kToolRuler = 7,
    kToolBeeline = 8,
    kToolTimeZones = 9,
    kToolSelect = 10,
    kToolCombination = 11,
    kButtonCross = 12,
    kButtonEraser1 = 13,
    kButtonEraser2 = 14,
};

enum class TClassicCursor { Default, Cross, Hand, VSplit, Drag };

// What the shape and line dialog edits.
enum class TClassicEdit { None, Shape, Beeline, TimeZone, Fan, HorLine, Fibonacci, TickerLine, Combination };

struct TClassicMouse {
    int32_t x = 0;
    int32_t y = 0;
    bool right = false;
};

struct TClassicToolsView {
    std::function<void()> repaint{};
    std::function<void(TClassicCursor)> cursor{};
    // A tool button pushed down or pulled up; an eraser enabled or not.
    std::function<void(int32_t button, bool down)> button{};
    // Value label 1 or 2 (x, y in picture pixels, font size); hidden when
    // `text` is empty.
    std::function<void(int32_t label, const std::string& text, int32_t x, int32_t y, int32_t size)> label{};
    // The ruler's box; hidden when `text` is empty.
    std::function<void(const std::string& text, int32_t x, int32_t y)> ruler{};
    std::function<void(const std::string&)> status{};
    std::function<void(bool)> crossChecked{};
    std::function<void(bool)> tickerDisplayChecked{};
    // The shape and line dialog, modal, for the mode.
    std::function<void(TClassicEdit)> edit{};
    // The indicator dialog for a chart of the kind in the sub-window.
    std::function<void(int32_t kind, int32_t subwin)> editIndicator{};
    // An indicator of the kind is about to leave the sub-window; then the
    // charts changed.
    std::function<void(int32_t subwin, int32_t kind)> removingIndicator{};
    std::function<void()> indicatorsChanged{};
    // The right click's menu: the object menu or the chart menu.
    std::function<void(bool objectMenu)> popup{};
    std::function<bool(const std::string& question)> ask{};
    std::function<void(const std::string& text)> message{};
    std::function<void(int32_t x, int32_t y)> movePointer{};
    // The candlestick search's marks went with every drawing.
    std::function<void()> marksErased{};
};

class TClassicTools {
  public:
    TClassicTools(TClassicChart& chart, TClassicToolsView view);

    // Chooses a tool (0 only clears); a click on the tool's button.
    void SelectTool(int32_t tool);
    void ReleaseTool(int32_t tool);
    void ToolButtonClick(int32_t tool);
    void CombinationClick();
    void ApplyCombinationKind();
    void CrossoverClick();

    void MouseDown(const TClassicMouse& event);
    void MouseMove(const TClassicMouse& event);
    void MouseUp(const TClassicMouse& event);
    void DoubleClick();
    // The property command of the selected object.
    void EditSelectedObject();
    // The edited indicator's charts were built again: nothing is selected.
    void EndChartSelection();
    // The value labels of the selected shape's points or line, after an edit.
    void ShowSelectionValues() const;

    void DeleteSelected(); // eraser1
    void EraseAll();       // eraser2
    // The arrow keys of the cross-hair (Qt-free codes: 37 left .. 40 down).
    bool CrossHairKey(int32_t key);
    // The cross-hair and the Fibonacci labels over the painted graph.
    void PaintOverlay(qm::DrawSurface& surface) const;

    // The ticker line's "Display" items.
    void ToggleTickerLine();
    // "Set Start" or "Set End" of a back-test at the mouse bar (cut to the
    // bars before the last): the start marker (magenta) or the end marker
    // (blue) is moved there or drawn. A start not before the end marker, or
    // an end not after the start marker, gives the warning and changes
    // nothing; empty on success, with the bar in `bar`.
    std::string PlaceBacktestMarker(bool start, int32_t& bar);
    // The ticker label: the last close with the last trade's quantity, at
    // the close's height beside the right value scale (picture pixels,
    // the label's top left).
    bool TickerLabel(std::string& text, int32_t& x, int32_t& y) const;
    // The chart style menus (2 bars, 3 candlesticks, 5 line; none on ticks)
    // and the scale side menus (1 left, 2 right, 3 both): false when nothing
    // changed.
    bool SetChartStyle(int32_t style);
    bool SetScaleSide(int32_t side);

    bool ChartSelected = false;
    bool LineSelected = false;
    bool ShapeSelected = false;
    int32_t SelSubwin = 0;
    int32_t SelIndex = 0;
    bool SkipMouseDown = false;
    bool KeyMovedCursor = false;
    int32_t ComboKind = 0;
    int32_t ShapeTool = 0;
    bool SelectToolOn = false;
    bool HorLineTool = false;
    bool FibonacciTool = false;
    bool GannFanTool = false;
    bool RulerTool = false;
    bool BeelineTool = false;
    bool TimeZoneTool = false;
    bool CombinationTool = false;
    int32_t DrawSubwin = -1;
    int32_t HorLineSubwin = -1;
    int32_t FibCount = 0;
    int32_t FanCount = 0;
    int32_t ComboCount = 0;
    int32_t TimeZoneCount = 0;
    int32_t CrossX = 0;
    int32_t CrossY = 0;
    int32_t CrossBar = 0;
    int32_t CrossValue = 0;
    int32_t PopupSubwin = 0;
    // Highlights and their saved colours.
    int32_t HiShapeSubwin = -1;
    int32_t HiShapeIndex = 0;
    int32_t SavedShapeColor = 0;
    int32_t HiZoneSubwin = -1;
    int32_t HiZoneIndex = 0;
    int32_t SavedZoneColor = 0;
    int32_t HiFibSubwin = -1;
    int32_t HiFibShape = 0;
    int32_t HiFibLine = 0;
    int32_t SavedFibColor = 0;
    int32_t FanSubwin = -1;
    int32_t FanIndex = 0;
    bool ResizingSubwin = false;
    bool Eraser1Enabled = false;
    bool Eraser2Enabled = false;

  private:
    bool Ready() const;
    fmXYInfo HitAt(int32_t x, int32_t y) const;
    void Repaint() const;
    void SetCursor(TClassicCursor cursor);
    void Button(int32_t button, bool down) const;
    void EnableEraser(int32_t button, bool enabled);
    void Label(int32_t label, const std::string& text, int32_t x, int32_t y, int32_t size) const;
    void HideLabels() const;
    void ShowPointValue(int32_t subwin, int32_t index, int32_t kind, int32_t point) const;
    void ShowCursorValues(const fmXYInfo& hit, int32_t x, int32_t y, const char* dateFormat) const;
    bool& ToolFlag(int32_t tool);
    bool ToolActive(int32_t tool) const;

    // Press steps.
    void EndHighlights();
    void SelectShape(const fmXYInfo& hit, int32_t bar);
    void SelectLine(const fmXYInfo& hit);
    void SelectChart(const fmXYInfo& hit);
    void StartDrawing(const fmXYInfo& hit, int32_t bar, int32_t x, int32_t y);
    bool StartFibonacci(int32_t subwin, int32_t bar, double value, int32_t tagBase, int32_t counter,
                        int32_t color);
    bool StartGannFan(int32_t subwin, int32_t bar, double value, int32_t tagBase, int32_t counter,
                      int32_t color);
    bool EndFibonacci(int32_t shape);
    bool EndGannFan(int32_t frame);
    void DropLastObjects(int32_t subwin, int32_t shapes, int32_t lines);
    void TestEndpointHover(int32_t subwin, int32_t shape, int32_t slot, int32_t x, int32_t y);
    // Move steps.
    void ResizeSubwins(int32_t y);
    void MoveSelection(const fmXYInfo& hit, int32_t bar, int32_t limited, int32_t x, int32_t y);
    void StretchDrawing(const fmXYInfo& hit, int32_t limited);
    void FinishCombination(const fmXYInfo& hit, int32_t bar);
    bool Drawable(const fmXYInfo& hit) const;
    bool NoDrawingsLeft() const;

    TClassicChart& chart_;
    TClassicToolsView view_;
    TClassicCursor cursor_ = TClassicCursor::Default;
    bool movingShape_ = false;
    bool dragShapeP1_ = false;
    bool dragShapeP2_ = false;
    bool movingLine_ = false;
    bool movingFibGroup_ = false;
    bool dragFibP1_ = false;
    bool dragFibP2_ = false;
    bool dragFanOrigin_ = false;
    bool dragFanEnd_ = false;
    int32_t resizeSubwin_ = 0;
    bool nearP1_[7] = {};
    bool nearP2_[7] = {};
    int32_t anchorBar_ = 0;
    double anchorValue_ = 0;
    double grabOffset_[4] = {};
    int32_t fibGrabValue_ = 0;
    double fibGrabValue2_ = 0;
    int32_t fanAnchorBar_[2] = {};
    double fanAnchorValue_[2] = {};
    fmShape savedFanShape_{};
};
