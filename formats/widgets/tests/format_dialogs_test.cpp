// The import and export dialogs driven offscreen with keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "formats/widgets/format_dialogs.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "formats_widgets_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        const std::filesystem::path dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetProfileFolder(dir);
    }
    void TearDown() override { SetProfileFolder({}); }
};

// A click on the box itself (the check mark at the left).
void Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

TEST_F(Dialogs, HpglResolutionFrom10To5000)
{
    WriteProfileInt("Preference", "ImportHPGLRESOLUTION", 1016);
    WriteProfileInt("Preference", "ImportPLTORIGINE", 0);
    ScopedMessageRecorder messages;
    CDlgHpglImport dlg;
    EXPECT_EQ(dlg.ResolutionEdit()->text(), "1016");
    EXPECT_FALSE(dlg.KeepBox()->isChecked());
    struct Case {
        const char* typed;
        bool accepted;
    };
    for (const Case& c : {Case{"9", false}, Case{"5001", false}, Case{"abc", false}, Case{"10", true}}) {
        Type(dlg.ResolutionEdit(), c.typed);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(GetProfileInt("Preference", "ImportHPGLRESOLUTION", 0), c.accepted ? 10u : 1016u) << c.typed;
    }
    EXPECT_EQ(messages.Count(), 3u);
    // The box gives the keep-origin choice.
    CDlgHpglImport again;
    Click(again.KeepBox());
    Type(again.ResolutionEdit(), "5000");
    again.accept();
    EXPECT_EQ(again.KeepOrigin(), 1);
    EXPECT_EQ(again.Resolution(), 5000);
}

TEST_F(Dialogs, VectorOrBitmapButtons)
{
    CDlgWmfToVec dlg;
    QTimer::singleShot(0, [&] { Click(dlg.BitmapButton()); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    QTimer::singleShot(0, [&] { Click(dlg.VectorButton()); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

TEST_F(Dialogs, ImageOptionsCoupleResolutionsAndKeepThem)
{
    CExportImage jpeg(1);
    jpeg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&jpeg));
    EXPECT_TRUE(jpeg.SameBox()->isChecked());
    Type(jpeg.XEdit(), "300");
    EXPECT_EQ(jpeg.YEdit()->text(), "300");
    Click(jpeg.SameBox());
    ASSERT_FALSE(jpeg.SameBox()->isChecked());
    Type(jpeg.XEdit(), "200");
    EXPECT_EQ(jpeg.YEdit()->text(), "300");
    // Reset: 150 each, borders 75, the slider at 2.
    jpeg.Slider()->setValue(100);
    Click(jpeg.ResetButton());
    EXPECT_EQ(jpeg.XEdit()->text(), "150");
    EXPECT_EQ(jpeg.BorderXEdit()->text(), "75");
    EXPECT_EQ(jpeg.Slider()->value(), 2);
    // Cancel keeps the profile as it was; OK writes the values.
    jpeg.reject();
    EXPECT_FALSE(HasProfileEntry("Settings", "ResoX"));
    CExportImage png(3);
    png.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&png));
    Type(png.XEdit(), "600");
    Click(png.BitsButton(5));
    png.accept();
    EXPECT_EQ(png.m_bitsPerPixel, 24);
    EXPECT_EQ(png.m_alpha, 1);
    EXPECT_EQ(GetProfileInt("Settings", "ResoX", 0), 600u);
    EXPECT_EQ(GetProfileInt("Settings", "ResoY", 0), 600u);
    EXPECT_FALSE(HasProfileEntry("Settings", "Type_Comp"));
    // A BMP export: 24 bits ticked, "Info" disabled, the last button is 32 bits.
    CExportImage bmp(0);
    bmp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bmp));
    EXPECT_TRUE(bmp.BitsButton(4)->isChecked());
    EXPECT_FALSE(bmp.InfoButton()->isEnabled());
    EXPECT_EQ(bmp.BitsButton(5)->text(), "32");
    Click(bmp.BitsButton(5));
    EXPECT_EQ(bmp.m_bitsPerPixel, 32);
    EXPECT_EQ(bmp.m_alpha, 0);
    // A JPEG's texts come from "Info".
    CExportImage withTexts(1);
    withTexts.runInfo = [](CDlgInfoImage& info) {
        info.Edit(0)->setText("Ann");
        info.Edit(2)->setText("A sign");
        return true;
    };
    Click(withTexts.InfoButton());
    EXPECT_EQ(withTexts.m_author, "Ann");
    EXPECT_EQ(withTexts.m_description, "A sign");
    withTexts.accept();
    EXPECT_EQ(GetProfileInt("Settings", "Type_Comp", 0), 2u);
}

TEST_F(Dialogs, ImageTextsShownByExportKind)
{
    // Indices: 0 author, 1 copyright, 2 description, 3 title. Kinds outside
    // 0..4 are taken as the nearest end.
    struct Case {
        int kind, taken;
        bool shown[4];
    };
    const Case cases[] = {
        {-1, 0, {true, true, true, true}}, {0, 0, {true, true, true, true}},  {1, 1, {false, false, true, false}},
        {3, 3, {true, true, true, true}},  {4, 4, {true, true, true, false}}, {7, 4, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        CDlgInfoImage dlg(c.kind);
        dlg.SetTexts("Ann", "(c) Shop", "A sign", "Front");
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.Kind(), c.taken) << c.kind;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dlg.Edit(i)->isVisible(), c.shown[i]) << "kind " << c.kind << " field " << i;
            EXPECT_EQ(dlg.Edit(i)->isEnabled(), c.shown[i]) << "kind " << c.kind << " field " << i;
            EXPECT_EQ(dlg.Label(i)->isVisible(), c.shown[i]) << "kind " << c.kind << " field " << i;
        }
        // Typed into the description: the four texts come back.
        dlg.Edit(2)->selectAll();
        QTest::keyClicks(dlg.Edit(2), "Shop front");
        std::string author, rights, description, title;
        dlg.GetTexts(author, rights, description, title);
        EXPECT_EQ(description, "Shop front");
        EXPECT_EQ(author, "Ann");
        EXPECT_EQ(rights, "(c) Shop");
        EXPECT_EQ(title, "Front");
        EXPECT_EQ(dlg.Edit(3)->maxLength(), 4096);
    }
}

TEST_F(Dialogs, WebPageCheckBoxesAndBrowse)
{
    CDlgWebExport dlg("/home/user/Pavrino");
    EXPECT_EQ(dlg.m_pagePath, "/home/user/Pavrino/Web.html");
    EXPECT_EQ(dlg.m_imagePath, "Images/Web.jpg");
    EXPECT_FALSE(dlg.BrowseButton()->isEnabled());
    Click(dlg.CreatePageBox());
    EXPECT_TRUE(dlg.BrowseButton()->isEnabled());
    EXPECT_EQ(dlg.m_createPage, 1);
    // Not written to a file: neither the page nor "Parcourir".
    Click(dlg.WriteToFileBox());
    EXPECT_FALSE(dlg.CreatePageBox()->isEnabled());
    EXPECT_FALSE(dlg.BrowseButton()->isEnabled());
    Click(dlg.WriteToFileBox());
    EXPECT_TRUE(dlg.CreatePageBox()->isEnabled());
    EXPECT_TRUE(dlg.BrowseButton()->isEnabled());
    dlg.chooseFile = [](const std::string&) { return std::string("/srv/site/Rapport.htm"); };
    Click(dlg.BrowseButton());
    EXPECT_EQ(dlg.m_pageName, "Rapport.html");
    EXPECT_EQ(dlg.m_pagePath, "/srv/site/Rapport.html");
    EXPECT_EQ(dlg.PagePathEdit()->text(), "/srv/site/Rapport.html");
}

TEST_F(Dialogs, TransparentColoursPickedOnThePicture)
{
    RasterImage image;
    image.Create(4, 2, 24);
    image.Fill(RGB(255, 255, 255));
    image.SetPixelColor(1, 1, RGB(255, 0, 0));
    CDlgChoixTransparent dlg;
    dlg.SetImage(image, RGB(255, 255, 255));
    ASSERT_EQ(dlg.GetCount(), 1);
    EXPECT_EQ(dlg.GetChosenColor(0), RGB(255, 255, 255));
    dlg.ToggleAt(1, 1);
    ASSERT_EQ(dlg.GetCount(), 2);
    EXPECT_EQ(dlg.GetChosenColor(1), RGB(255, 0, 0));
    dlg.ToggleAt(0, 0);  // the page colour let go
    ASSERT_EQ(dlg.GetCount(), 1);
    EXPECT_EQ(dlg.GetChosenColor(0), RGB(255, 0, 0));
}
