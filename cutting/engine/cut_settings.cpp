/*
 * Moves the cut settings between memory and the profile, which takes whole numbers here. Widths,
 * depths, heights and spacings are stored as hundredths, so loading and saving must agree on both
 * the key and the factor of 100. The material width also depends on the display unit, so it is
 * saved together with that unit and rescaled through UnitsPerInch when a later run uses another
 * one.
 */
#include "cutting/engine/cut_settings.h"

#include "cutting/engine/cut_env.h"

using namespace cutting;

namespace {
constexpr const char* kSection = "PlotterInfo";
}  // namespace

CCutInfo::CCutInfo() {
  m_noDepthObject = 0;
  m_engraving = 0;
}

CCutInfo::~CCutInfo() = default;

void CCutInfo::LoadSettings() {
  const CutEnvironment& env = CutEnv();
  m_resolution = env.ProfileInt(kSection, "Resolution", 5);
  m_speed = env.ProfileInt(kSection, "Vitesse", 30);
  m_colour = env.ProfileInt(kSection, "Couleur", 294072);
  m_allColours = env.ProfileInt(kSection, "AllCouleur", 1);
  m_materialWidth = env.ProfileInt(kSection, "Materiel", 1400) / 100.0;
  // The width is kept in the display unit of the run that saved it, which
  // is kept beside it; a profile without it holds the unit of this run.
  const int savedUnit = env.ProfileInt(kSection, "MaterielUnit", -1);
  // A missing unit reads as -1 and fails this test, as does any unit outside 0 to 5; the width
  // then stays as read.
  if (savedUnit >= 0 && savedUnit <= 5 && env.unitMode >= 0 && env.unitMode <= 5) {
    const double savedPerInch = UnitsPerInch(savedUnit), perInch = UnitsPerInch(env.unitMode);
    // A width of 35.56 saved in centimetres and loaded in inches becomes 35.56 / 2.54 * 1 = 14.
    // Equal factors are skipped, so the value picks up no rounding.
    if (savedPerInch != perInch) m_materialWidth = m_materialWidth / savedPerInch * perInch;
  }
  m_copies = env.ProfileInt(kSection, "NbCopie", 1);
  m_feedAfterCut = env.ProfileInt(kSection, "AvanceApresDecoupe", 0);
  m_weed = env.ProfileInt(kSection, "Weed", 0);
  m_cutDefault = env.ProfileInt(kSection, "CutDefault", 0);
  m_pressure = env.ProfileInt(kSection, "Pression", 100);
  m_option = env.ProfileInt(kSection, "Option", -1);
  m_passes = env.ProfileInt(kSection, "NbPasse", 1);
  m_depth = env.ProfileInt(kSection, "Profondeur", 100) / 100.0;
  m_xySpeed = env.ProfileInt(kSection, "XYSpeed", 10);
  m_zSpeed = env.ProfileInt(kSection, "ZSpeed", 10);
  m_engraveHeight = env.ProfileInt(kSection, "GravureHauteur", 100) / 100.0;
  m_weedSpacing = env.ProfileInt(kSection, "WeedSpacing", 25) / 100.0;
}

void CCutInfo::SaveSettings() const {
  const CutEnvironment& env = CutEnv();
  env.WriteProfileInt(kSection, "Resolution", static_cast<int>(m_resolution));
  env.WriteProfileInt(kSection, "Vitesse", m_speed);
  env.WriteProfileInt(kSection, "Couleur", m_colour);
  env.WriteProfileInt(kSection, "AllCouleur", m_allColours);
  env.WriteProfileInt(kSection, "Materiel", static_cast<int>(m_materialWidth * 100));
  // Must be written along with the width: a stale unit here would make the next load rescale a
  // width that is already right.
  env.WriteProfileInt(kSection, "MaterielUnit", env.unitMode);
  env.WriteProfileInt(kSection, "NbCopie", m_copies);
  env.WriteProfileInt(kSection, "AvanceApresDecoupe", m_feedAfterCut);
  env.WriteProfileInt(kSection, "Weed", m_weed);
  env.WriteProfileInt(kSection, "CutDefault", m_cutDefault);
  env.WriteProfileInt(kSection, "Pression", m_pressure);
  env.WriteProfileInt(kSection, "Option", m_option);
  env.WriteProfileInt(kSection, "NbPasse", m_passes);
  env.WriteProfileInt(kSection, "Profondeur", static_cast<int>(m_depth * 100));
  env.WriteProfileInt(kSection, "XYSpeed", m_xySpeed);
  env.WriteProfileInt(kSection, "ZSpeed", m_zSpeed);
  env.WriteProfileInt(kSection, "GravureHauteur", static_cast<int>(m_engraveHeight * 100));
  env.WriteProfileInt(kSection, "WeedSpacing", static_cast<int>(m_weedSpacing * 100));
}

// Inches (1) fall to the default. No case returns 0, which LoadSettings relies on when it divides.
double cutting::UnitsPerInch(int unit) {
  switch (unit) {
    case 0: return 2.54;
    case 2:
    case 4: return 72;
    case 3: return 6;
    case 5: return 25.4;
    default: return 1;
  }
}
