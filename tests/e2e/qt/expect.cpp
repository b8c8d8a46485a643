// What the screen should show for a date, for the end-to-end scripts: the picture index,
// the moon picture and the phase icon of that index, the four day lists as the window
// draws them, and where a day stands in the month grid.
//
//   e2e_expect DATE OUTDIR          DATE as YYYY-MM-DD; writes OUTDIR/moon.png, icon.png
//                                   (and icon-S.png at each larger size S),
//                                   daylists.png (the window's client area around the
//                                   lists) and prints "index N", "picture N", the lists
//                                   and "picture-at X Y", where the window shows the
//                                   picture in its client area
//   e2e_expect words YYYY-MM-DD     prints the date's phase in words, as a reader is told
//   e2e_expect cell YYYY MM DD      prints "row column x y": the day's cell in the month
//                                   grid, and the middle of that cell in the window's
//                                   client area, by the grid geometry the backends draw
//   e2e_expect at NAME [ROW]        prints "x y", where to press the control NAME of the
//                                   layout (Button2, ListBox1...): the middle of its
//                                   bounds in the window's client area, or for a list the
//                                   middle of its ROW-th row from the top
//
// Expected values come from the lunar arithmetic and the artwork; the pictures are
// decoded here from the built-in files, not taken from the program.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "ArtworkTable.h"
#include "PhaseWords.h"
#include "TForm1Layout.h"
#include "assets.h"
#include "calendar.h"
#include "calendar_grid.h"
#include "civil.h"
#include "controls.h"
#include "forms.h"
#include "lunar.h"
#include "painting.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: e2e_expect YYYY-MM-DD OUTDIR | e2e_expect words YYYY-MM-DD | e2e_expect "
               "cell YYYY MM DD | e2e_expect at NAME [ROW]\n");
  return 2;
}

QImage FromBitmap(const ui::TBitmap& bitmap) {
  QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height; ++y) {
    for (int x = 0; x < bitmap.Width; ++x) {
      image.setPixel(x, y, 0xFF000000u | bitmap.Pixel(x, y));
    }
  }
  return image;
}

// The calendar's place in the window's layout; on Qt it has no edge, so the grid fills
// the whole of it.
constexpr const window::layout::Row& kCalendar = window::layout::Find("Calendar");

// The grid of a month whose weeks begin on the calendar's first weekday: the first day's
// weekday, counted from there, gives its column.
void PrintCell(int year, int month, int day) {
  constexpr int kColumns = ui::CalendarGrid::kColumns;
  const int lead =
      (ui::civil::Weekday(year, month, 1) - kCalendar.StartOfWeek + kColumns) % kColumns;
  const int slot = lead + day - 1;
  const int row = slot / kColumns;
  const int column = slot % kColumns;
  const ui::TRect at = kCalendar.Bounds;
  const ui::TRect cell = ui::CalendarGrid::For(at.Width, at.Height).Cell(row, column);
  std::printf("%d %d %d %d\n", row, column, at.Left + cell.Left + cell.Width / 2,
              at.Top + cell.Top + cell.Height / 2);
}

// Where a press on the control `name` lands: the middle of its bounds, or of a list's
// row. A list shows as many whole rows as its height holds, inside an edge that takes
// the rest.
int PrintPoint(std::string_view name, const char* row_text) {
  const window::layout::Row* control = nullptr;
  for (const window::layout::Row& row : window::layout::kRows) {
    if (row.Name == name) {
      control = &row;
    }
  }
  // The moon pictures lie in the panel, not in the window.
  if (control == nullptr || control->Bounds.Width <= 0 ||
      std::holds_alternative<window::layout::MoonPictures>(control->Bind)) {
    std::fprintf(stderr, "e2e_expect: no control %.*s with a place in the window\n",
                 static_cast<int>(name.size()), name.data());
    return 2;
  }
  const ui::TRect at = control->Bounds;
  if (row_text == nullptr) {
    std::printf("%d %d\n", at.Left + at.Width / 2, at.Top + at.Height / 2);
    return 0;
  }
  if (!std::holds_alternative<ui::TListBox * window::TForm1::*>(control->Bind)) {
    std::fprintf(stderr, "e2e_expect: %.*s is not a list\n", static_cast<int>(name.size()),
                 name.data());
    return 2;
  }
  constexpr int kItem = window::layout::kListItemHeight;
  const int rows = at.Height / kItem;
  char* end = nullptr;
  const long row = std::strtol(row_text, &end, 10);
  if (end == row_text || *end != '\0' || row < 0 || row >= rows) {
    std::fprintf(stderr, "e2e_expect: %s is not a row of a list showing %d\n", row_text, rows);
    return 2;
  }
  const int edge = (at.Height - rows * kItem) / 2;
  std::printf("%d %ld\n", at.Left + at.Width / 2, at.Top + edge + row * kItem + kItem / 2);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "words") {
    int y = 0;
    int m = 0;
    int d = 0;
    if (std::sscanf(argv[2], "%d-%d-%d", &y, &m, &d) != 3) {
      return Usage();
    }
    std::printf("%s\n",
                lunar::PhaseInWords({static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(m),
                                     static_cast<std::uint16_t>(y)})
                    .c_str());
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "at") {
    return PrintPoint(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (argc == 5 && std::string(argv[1]) == "cell") {
    PrintCell(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
  int year = 0, month = 0, day = 0;
  if (argc != 3 || std::sscanf(argv[1], "%d-%d-%d", &year, &month, &day) != 3) {
    return Usage();
  }
  const std::string out = argv[2];
  const lunar::Date date{static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(year)};
  const int index = lunar::PictureIndexOfDate(date);
  const int number = artwork::NumberOfIndex(index);
  const lunar::PhaseDays days = lunar::PrincipalPhaseDays(date.year, date.month);
  std::printf("index %d\npicture %d\nnew %s\nfirst %s\nfull %s\nlast %s\n", index, number,
              days.NewMoon.c_str(), days.FirstQuarter.c_str(), days.FullMoon.c_str(),
              days.LastQuarter.c_str());
  const ui::TRect at = window::layout::MoonPictureInWindow(number);
  std::printf("picture-at %d %d\n", at.Left, at.Top);

  QGuiApplication app(argc, argv);
  const auto moon =
      ui::TBitmap::FromBmp(assets::Get("moon/Image" + std::to_string(number) + ".bmp"));
  FromBitmap(moon).save(QString::fromStdString(out + "/moon.png"));

  const auto icon =
      ui::IconImage::FromIco(assets::Get("icons/TrayIcon" + std::to_string(number) + ".ico"));
  QImage(reinterpret_cast<const uchar*>(icon.Argb.data()), icon.Width, icon.Height, icon.Width * 4,
         QImage::Format_ARGB32)
      .save(QString::fromStdString(out + "/icon.png"));
  // The same icon at its larger sizes, OUTDIR/icon-S.png, read by Qt's own .ico reader.
  const auto sized = assets::SizedTrayIcon(number);
  QByteArray sized_bytes(reinterpret_cast<const char*>(sized.data()),
                         static_cast<qsizetype>(sized.size()));
  QBuffer sized_file(&sized_bytes);
  QImageReader reader(&sized_file, "ico");
  for (int i = 0; i < reader.imageCount(); ++i) {
    reader.jumpToImage(i);
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (image.width() > 16) {
      image.save(QString::fromStdString(out + "/icon-" + std::to_string(image.width()) + ".png"));
    }
  }

  // The rows of the four lists: their captions and their days, white and bold over the
  // background, at the places of the window's layout.
  QImage client(570, 364, QImage::Format_RGB32);
  QPainter painter(&client);
  qtbackend::DrawBitmap(painter, ui::TBitmap::FromBmp(assets::Get("background.bmp")), client.rect(),
                        true);
  ui::TFont font;
  font.Bold = true;
  font.Color = ui::kWhite;
  struct Row {
    int top;
    const char* caption;
    const std::string& value;
  };
  const Row rows[] = {{224, "New moon:", days.NewMoon},
                      {256, "First quarter:", days.FirstQuarter},
                      {288, "Full moon:", days.FullMoon},
                      {320, "Last quarter:", days.LastQuarter}};
  ui::TComponent owner(nullptr);
  for (const Row& row : rows) {
    for (const auto& [left, text] :
         {std::pair{360, std::string(row.caption)}, std::pair{432, row.value}}) {
      ui::TLabel label(&owner);
      label.SetBounds(left, row.top, 60, 13);
      label.SetFont(font);
      label.SetCaption(text);
      qtbackend::DrawLabel(painter, label);
    }
  }
  painter.end();
  client.save(QString::fromStdString(out + "/daylists.png"));
  return 0;
}
