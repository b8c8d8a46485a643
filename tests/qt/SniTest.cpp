// The StatusNotifierItem's values and its menu's layout as a host reads them: ids, labels,
// separators, the wire types of the replies, the pictures' byte order, the tooltip.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QImage>

#include "components.h"
#include "dbusmenu.h"
#include "sni_item.h"
#include "tray.h"

namespace {

using qtbackend::tray::MenuEntry;
using qtbackend::tray::MenuItem;

// Checks the values a StatusNotifierItem host would read, by calling the functions that build them
// and without a bus connection. MenuLayout turns rows into a tree of MenuItem, ItemProperties and
// IconPixmaps turn an ItemLook into properties and pictures, and the streaming operators give the
// replies their D-Bus signatures. These rows are the shared example: a separator is a row with an
// empty caption and its flag set, and ids count rows from 1 because 0 is the root. The last test
// makes the same rows from a real popup menu.
const std::vector<MenuEntry> kRows = {{"Open", false}, {QString(), true}, {"Exit", false}};

// Children travel as D-Bus variants, so each must be unwrapped before it can be read as a
// MenuItem. The index has to be in range, which is why the first test asserts the size beforehand.
MenuItem Child(const MenuItem& root, int i) {
  return root.children.at(i).variant().value<MenuItem>();
}

TEST(DbusMenuLayout, TheRootHoldsOneItemPerRowInOrderWithIdsFromOne) {
  const auto root = qtbackend::tray::MenuLayout(kRows, 0, -1);
  // Parent 0 is the root, and depth -1 sets no limit on the levels given.
  ASSERT_TRUE(root);
  EXPECT_EQ(root->id, 0);
  EXPECT_EQ(root->properties.value("children-display").toString(), "submenu");
  ASSERT_EQ(root->children.size(), 3);
  const MenuItem open = Child(*root, 0), separator = Child(*root, 1), exit = Child(*root, 2);
  EXPECT_EQ(open.id, 1);
  EXPECT_EQ(open.properties.value("label").toString(), "Open");
  // An ordinary row has no type at all and a separator has no label, so a host tells them apart by
  // which property is present.
  EXPECT_FALSE(open.properties.contains("type"));
  EXPECT_EQ(separator.id, 2);
  EXPECT_EQ(separator.properties.value("type").toString(), "separator");
  EXPECT_FALSE(separator.properties.contains("label"));
  EXPECT_EQ(exit.id, 3);
  EXPECT_EQ(exit.properties.value("label").toString(), "Exit");
  for (const MenuItem& item : {open, separator, exit}) {
    EXPECT_TRUE(item.properties.value("visible").toBool()) << item.id;
    EXPECT_TRUE(item.properties.value("enabled").toBool()) << item.id;
    EXPECT_TRUE(item.children.isEmpty()) << item.id;
  }
}

TEST(DbusMenuLayout, DepthParentAndPropertyNamesChooseWhatIsGiven) {
  // Depth 0 gives the item asked for without its children, even though there are three.
  const auto shallow = qtbackend::tray::MenuLayout(kRows, 0, 0);
  ASSERT_TRUE(shallow);
  EXPECT_TRUE(shallow->children.isEmpty());

  // Asking for a row's id gives that row itself as the top of the layout.
  const auto exit = qtbackend::tray::MenuLayout(kRows, 3, -1);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->id, 3);
  EXPECT_EQ(exit->properties.value("label").toString(), "Exit");

  // With three rows the valid ids are 0 to 3, so 4 is the first one past the end.
  for (int unknown : {-1, 4, 100}) {
    EXPECT_FALSE(qtbackend::tray::MenuLayout(kRows, unknown, -1)) << unknown;
  }
  // Without rows id 1 is unknown, while the root still exists and is merely childless.
  EXPECT_FALSE(qtbackend::tray::MenuLayout({}, 1, -1));
  const auto empty = qtbackend::tray::MenuLayout({}, 0, -1);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->children.isEmpty());

  // The name filter applies at both levels. The root has no label and the separator has none
  // either, so both come back with no properties but stay in the layout.
  const auto labels = qtbackend::tray::MenuLayout(kRows, 0, -1, {"label"});
  ASSERT_TRUE(labels);
  EXPECT_TRUE(labels->properties.isEmpty());
  EXPECT_EQ(Child(*labels, 0).properties.keys(), QStringList{"label"});
  EXPECT_TRUE(Child(*labels, 1).properties.isEmpty());
}

TEST(DbusMenuLayout, CaptionsBecomeLabelsWithTheirAccessKeys) {
  // In the result an underscore marks the access key, so one that belongs to the caption is
  // doubled. A doubled ampersand becomes a plain one, and a single one at the end has no letter to
  // mark and stays.
  const struct {
    const char* caption;
    const char* label;
  } cases[] = {
      {"Open", "Open"},          {"&Open", "_Open"},        {"E&xit", "E_xit"},
      {"Save && go", "Save & go"}, {"snake_case", "snake__case"}, {"end&", "end&"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qtbackend::tray::MenuLabel(c.caption), c.label) << c.caption;
  }
}

TEST(DbusMenuLayout, RepliesCarryTheProtocolsWireTypes) {
  // The types are registered before anything is streamed, since the layout holds its children as
  // variants of a custom type.
  qtbackend::tray::RegisterMenuTypes();
  qtbackend::tray::RegisterItemTypes();
  QDBusArgument layout;
  layout << *qtbackend::tray::MenuLayout(kRows, 0, -1);
  EXPECT_EQ(layout.currentSignature(), "(ia{sv}av)");
  QDBusArgument group;
  group << QList<qtbackend::tray::MenuItemProperties>{{1, {}}};
  EXPECT_EQ(group.currentSignature(), "a(ia{sv})");
  QDBusArgument pixmaps;
  // The image is never filled: only the signature is compared, not the pixels.
  pixmaps << qtbackend::tray::IconPixmaps(QImage(16, 16, QImage::Format_ARGB32), {});
  EXPECT_EQ(pixmaps.currentSignature(), "a(iiay)");
  QDBusArgument tip;
  tip << qtbackend::tray::ItemToolTip{};
  // Even an empty tooltip must carry the full signature, with the picture list in second place.
  EXPECT_EQ(tip.currentSignature(), "(sa(iiay)ss)");
}

// ARGB32 keeps colours without multiplying them by alpha, so 0x80ffffff comes back unchanged.
QImage Filled(int size, QRgb colour) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

TEST(SniItemValues, PicturesAreEverySizeOnceInNetworkOrderArgb) {
  QImage small = Filled(16, qRgba(0, 0, 0, 0));
  small.setPixel(1, 0, qRgba(0x11, 0x22, 0x33, 0x44));
  const auto pixmaps = qtbackend::tray::IconPixmaps(
      small, {Filled(16, 0xff000000), Filled(22, 0xff102030), Filled(32, 0x80ffffff), QImage()});
  // Five pictures go in and three come out: the second one of size 16 repeats a size and the null
  // image has none. The transparent pixel checked below shows that the first of the two equal
  // sizes is kept.
  ASSERT_EQ(pixmaps.size(), 3);
  EXPECT_EQ(pixmaps[0].width, 16);
  EXPECT_EQ(pixmaps[1].width, 22);
  EXPECT_EQ(pixmaps[2].width, 32);
  for (const auto& p : pixmaps) {
    EXPECT_EQ(p.height, p.width);
    EXPECT_EQ(p.bytes.size(), p.width * p.height * 4) << p.width;
  }
  // Pixel 1 of the first row: alpha, red, green, blue.
  EXPECT_EQ(pixmaps[0].bytes.mid(4, 4), QByteArray::fromHex("44112233"));
  EXPECT_EQ(pixmaps[1].bytes.left(4), QByteArray::fromHex("ff102030"));
  EXPECT_EQ(pixmaps[2].bytes.left(4), QByteArray::fromHex("80ffffff"));
  // Without a main picture and without others the list is empty, not a list with an empty entry.
  EXPECT_TRUE(qtbackend::tray::IconPixmaps(QImage(), {}).isEmpty());
}

TEST(SniItemValues, TheItemIsAMenuTitledVellomiraWithTheTipAndTheLongerText) {
  const qtbackend::tray::ItemLook look{Filled(16, 0xff000000), {Filled(32, 0xff000000)},
                                       "Vellomira V1.5", "Waxing crescent, first quarter on 27"};
  const QVariantMap p = qtbackend::tray::ItemProperties(look, "/MenuBar");
  EXPECT_EQ(p.value("Category").toString(), "ApplicationStatus");
  EXPECT_EQ(p.value("Id").toString(), "vellomira");
  EXPECT_EQ(p.value("Title").toString(), "Vellomira");
  EXPECT_EQ(p.value("Status").toString(), "Active");
  EXPECT_TRUE(p.value("ItemIsMenu").toBool());
  EXPECT_EQ(p.value("Menu").value<QDBusObjectPath>().path(), "/MenuBar");
  EXPECT_EQ(p.value("IconName").toString(), "");
  // One picture of 16 and one of 32 give two entries. The empty icon name above leaves these
  // pictures as the item's look.
  EXPECT_EQ(p.value("IconPixmap").value<QList<qtbackend::tray::IconPixmap>>().size(), 2);
  const auto tip = p.value("ToolTip").value<qtbackend::tray::ItemToolTip>();
  EXPECT_EQ(tip.icon_name, "");
  EXPECT_EQ(tip.title, "Vellomira V1.5");
  EXPECT_EQ(tip.description, "Waxing crescent, first quarter on 27");
  EXPECT_EQ(tip.pixmaps.size(), 2);
}

// The rows a host is given come from the main form's popup menu, read as they are now.
TEST(SniItemMenu, TheRowsAreTheMainFormsOnePopupMenu) {
  ui::TApplication app;
  ui::TForm& form = app.CreateForm<ui::TForm>();
  qtbackend::tray::NotificationArea area;
  const qtbackend::tray::Key key{nullptr, 1};
  // The form has no popup menu yet, so there are no rows to give.
  EXPECT_TRUE(area.MenuRows(key).empty());

  auto& menu = ui::Make<ui::TPopupMenu>(form);
  for (const char* caption : {"Open", "-", "Exit"}) {
    auto& item = ui::Make<ui::TMenuItem>(form);
    item.Caption = caption;
    menu.Add(item);
  }
  // The caption "-" has become a row with an empty text and the separator flag, as in kRows.
  EXPECT_EQ(area.MenuRows(key), kRows);
  EXPECT_EQ(area.MenuOf(key), &menu);

  // Two menus and none opened from the icon: neither is taken for its menu.
  ui::Make<ui::TPopupMenu>(form);
  EXPECT_EQ(area.MenuOf(key), nullptr);
  EXPECT_TRUE(area.MenuRows(key).empty());
}

}  // namespace
