# The data directory the programs read, written once for CMake and the C++
# code: its name, the music module and every picture. src/scene makes
# scene/showdata.h of these lists (show.h includes it), the generators'
# rules write the files, the package installs them and the tests find them
# by them.
#
#   LINDORIA_DATA_NAME            the data directory, beside the programs'
#                                 directory: the programs read ../data
#   LINDORIA_MUSIC                the music module, in the data directory
#   LINDORIA_PICTURE_ROOT         the pictures' top directory, in the data
#                                 directory; it holds the loading picture
#   LINDORIA_PICTURE_DIRECTORIES  the directories below the top one, in the
#                                 order the start-up loads them after it
#   LINDORIA_PICTURES             every picture file texgen draws, as
#                                 <directory>/<key> below the top directory
#                                 (the key alone in the top one); the file is
#                                 <key>.png
set(LINDORIA_DATA_NAME data)
set(LINDORIA_MUSIC tr-003.xm)
set(LINDORIA_PICTURE_ROOT textures)
set(LINDORIA_PICTURE_DIRECTORIES flowers dancers greets other)
set(LINDORIA_PICTURES
  loading
  flowers/flower0 flowers/flower1 flowers/flower2 flowers/flower3 flowers/flower4
  flowers/flower5 flowers/flower6 flowers/flower7 flowers/flower8
  dancers/boy1 dancers/boy2 dancers/boy3 dancers/boy4 dancers/boy5
  dancers/girl1 dancers/girl2 dancers/girl3 dancers/girl4 dancers/festpole
  greets/greets_greets1 greets/greets_greets2 greets/greets_QXR1 greets/greets_QXR2
  greets/greets_VRPCrew1 greets/greets_VRPCrew2 greets/greets_murkwell1 greets/greets_murkwell2
  greets/greets_nebulant1 greets/greets_nebulant2 greets/greets_dawnhollow1 greets/greets_dawnhollow2
  other/font other/torvane3d other/lindoria other/seperator other/bg0 other/midsky other/streetsky other/enddance
  other/houselayer1 other/houselayer1_1 other/houselayer2_0 other/houselayer2_1
  other/houselayer3 other/houselayer4 other/sidewalk1 other/sidewalk2_0 other/road
  other/roadcrossing other/tr-mobile-1 other/tr-mobile-2)
