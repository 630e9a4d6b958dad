# Every picture texgen writes, as <directory>/<key> under data/textures (the
# loading picture in the top directory): the files of kPictureFiles in
# src/scene/show.h, which the data tests hold this list to.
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
