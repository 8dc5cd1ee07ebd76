# The tone curves (their editing, look-up tables, application to a picture
# and .lut files) and the tone-curve tool.
add_library(raster_tone STATIC
  tools/tone_curves.cpp
  tools/tone_tool.cpp
)
target_include_directories(raster_tone PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(raster_tone PUBLIC raster_tools tools view raster path document platform_imaging platform_gfx platform)

pavrino_add_tests(raster_tone_tests
  SOURCES tools/tests/tone_curves_test.cpp tools/tests/tone_lut_test.cpp tools/tests/tone_tool_test.cpp
  LIBS raster_tone)
