# The region tool: pieces cut out of a picture, a picture's region made of
# closed outlines, and the region given back as outlines.
add_library(raster_region STATIC
  tools/tool_bmp_region.cpp
)
target_include_directories(raster_region PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(raster_region PUBLIC raster_tools tools view raster text shapes path elements document platform_gfx platform)

pavrino_add_tests(raster_region_tests
  SOURCES tools/tests/region_tool_test.cpp
  LIBS raster_region raster_tools tools view)

# Enlarging and reducing the selected pictures by a factor.
add_library(raster_resample STATIC
  commands/resample_commands.cpp
)
target_include_directories(raster_resample PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(raster_resample PUBLIC raster_tools view raster document platform_gfx platform)

pavrino_add_tests(raster_resample_tests
  SOURCES commands/tests/resample_test.cpp
  LIBS raster_resample raster_tools tools view)
