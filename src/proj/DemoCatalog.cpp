/*
 * Supplies fixed demonstration data as plain values. It gives a department list, a list of
 * equipment categories whose leaves carry models with part numbers, makers and price ranges, and
 * sample faults with their remedies. Nothing here touches a database, and each call builds fresh
 * lists. The department and category lists are flat and ordered, with a depth on each entry, so
 * the order of entries is part of the data. The lists are tied by text: department names inside
 * the category entries, and the prefixes of the top categories, are the keys that reach the other
 * two lists.
 */
#include "DemoCatalog.h"

using namespace Qt::StringLiterals;

namespace DemoCatalog {

namespace {

// Splits both pipe-separated texts, so "CK6150|CK6140|CAK6150Di|CK6163" gives four part numbers.
// QString::split keeps empty parts, so an empty text would give one empty entry rather than none.
// The two prices and the final number go into TModel unchanged, in argument order; in every entry
// below, the minimum is lower than the maximum.
TModel M(const QString &name, const QString &partNos, const QString &makers, double minValue, double maxValue,
         int durable)
{
    return TModel { name, partNos.split(QChar(u'|')), makers.split(QChar(u'|')), minValue, maxValue, durable };
}

// A top category sets only name, prefix, finance class and an optional note. Depth, Weight, Flags,
// Depts and Models stay at the TCataDef defaults, so it carries no models of its own, and its
// prefix is the key of its Faults list.
TCataDef Top(const QString &name, const QString &prefix, const QString &finance, const QString &note = QString())
{
    TCataDef d;
    d.Name = name;
    d.Prefix = prefix;
    d.Finance = finance;
    d.Note = note;
    return d;
}

// An intermediate category: only depth, name and note are set. Like a top, it has no departments
// or models; the leaves listed after it carry the next depth.
TCataDef Group(int depth, const QString &name, const QString &note = QString())
{
    TCataDef d;
    d.Depth = depth;
    d.Name = name;
    d.Note = note;
    return d;
}

// A category that holds models; weight and flags pass through unchanged, and every leaf below has
// a weight from 1 to 10. Splitting depts keeps repeats: the machining pool gives five entries,
// three of them the same workshop, while a single name such as the casting workshop gives a
// one-entry list.
TCataDef Leaf(int depth, const QString &name, int weight, int flags, const QString &depts, const QList<TModel> &models)
{
    TCataDef d;
    d.Depth = depth;
    d.Name = name;
    d.Weight = weight;
    d.Flags = flags;
    d.Depts = depts.split(QChar(u'|'));
    d.Models = models;
    return d;
}

} // namespace

// Each entry gives a depth, a name, a place, one of skBuilding, skHall or skYard, and a note that
// may be empty. The single depth 0 entry comes first. Each depth 1 department is followed directly
// by its depth 2 units, as the six workshops follow 生产部. All names are distinct, and every
// department name used in CataDefs is one of them.
QList<TDeptDef> DeptDefs()
{
    return {
        { 0, u"澄衡重工有限公司"_s, u"澄衡工业园区1号"_s, skBuilding, u"公司本部"_s },
        { 1, u"生产部"_s, u"综合办公楼"_s, skBuilding, u"负责生产计划、组织与调度"_s },
        { 2, u"机加工车间"_s, u"一号厂房"_s, skHall, QString() },
        { 2, u"装配车间"_s, u"二号厂房"_s, skHall, QString() },
        { 2, u"冲压车间"_s, u"三号厂房"_s, skHall, QString() },
        { 2, u"焊接车间"_s, u"四号厂房"_s, skHall, QString() },
        { 2, u"铸造车间"_s, u"铸造厂房"_s, skHall, QString() },
        { 2, u"热处理车间"_s, u"热处理厂房"_s, skHall, QString() },
        { 1, u"设备动力部"_s, u"综合办公楼"_s, skBuilding, u"负责设备管理、维修和能源动力供应"_s },
        { 2, u"动力车间"_s, u"动力站房"_s, skHall, u"供电、供气、供水"_s },
        { 2, u"机修班"_s, u"机修厂房"_s, skHall, QString() },
        { 2, u"电修班"_s, u"机修厂房"_s, skHall, QString() },
        { 1, u"质量管理部"_s, u"质检楼"_s, skBuilding, u"负责质量检验和计量管理"_s },
        { 2, u"计量室"_s, u"质检楼"_s, skBuilding, QString() },
        { 2, u"理化实验室"_s, u"质检楼"_s, skBuilding, QString() },
        { 2, u"检验班"_s, u"二号厂房"_s, skHall, QString() },
        { 1, u"技术中心"_s, u"技术楼"_s, skBuilding, QString() },
        { 2, u"工艺室"_s, u"技术楼"_s, skBuilding, QString() },
        { 2, u"设计室"_s, u"技术楼"_s, skBuilding, QString() },
        { 1, u"物流部"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 2, u"原料仓库"_s, u"一号仓库"_s, skHall, QString() },
        { 2, u"成品仓库"_s, u"二号仓库"_s, skHall, QString() },
        { 2, u"运输班"_s, u"车队停车场"_s, skYard, QString() },
        { 1, u"综合管理部"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 2, u"信息中心"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 2, u"行政办公室"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 1, u"财务部"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 1, u"采购部"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 1, u"销售部"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 1, u"安全环保部"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 2, u"安全科"_s, u"综合办公楼"_s, skBuilding, QString() },
        { 2, u"环保站"_s, u"污水处理站"_s, skYard, QString() },
    };
}

// Seven top categories, each with a two-letter prefix and a finance class, in the order JX, DQ,
// YQ, YS, TZ, BG, IT. Under a top, a leaf of depth 1 follows it directly, while a leaf of depth 2
// follows a group of depth 1, as the cutting machines follow 金属切削机床. Where a leaf has two flags,
// they are or-ed together, as for the measuring instruments.
QList<TCataDef> CataDefs()
{
    // Department pools shared by several leaves. A name may repeat within a pool, and each repeat
    // stays a separate entry after splitting. The desktop computer leaf extends offices with four
    // more names, giving twelve entries.
    const QString machining = u"机加工车间|机加工车间|机加工车间|装配车间|机修班"_s;
    const QString pressing = u"冲压车间|冲压车间|焊接车间"_s;
    const QString offices = u"行政办公室|财务部|采购部|销售部|设计室|工艺室|信息中心|安全科"_s;
    const QString lifting = u"机加工车间|装配车间|冲压车间|焊接车间|铸造车间|原料仓库|成品仓库"_s;
    return {
        Top(u"机械设备"_s, u"JX"_s, u"生产设备"_s),
        Group(1, u"金属切削机床"_s),
        Leaf(2, u"数控车床"_s, 8, 0, machining,
             { M(u"数控车床"_s, u"CK6150|CK6140|CAK6150Di|CK6163"_s, u"沈阳机床|大连机床|宝鸡机床|济南第一机床"_s,
                 120000, 450000, 10),
               M(u"斜床身数控车床"_s, u"i5T3|HTC2050|TCK50A|QTN-200"_s, u"沈阳机床|大连机床|马扎克"_s, 280000, 900000,
                 12) }),
        Leaf(2, u"普通车床"_s, 6, 0, machining,
             { M(u"普通车床"_s, u"CA6140|CA6150|C6132|CW6163"_s, u"沈阳机床|大连机床|云南CY集团"_s, 35000, 120000,
                 15) }),
        Leaf(2, u"加工中心"_s, 6, cfPrecise, machining,
             { M(u"立式加工中心"_s, u"VMC850|VMC1060|XH714|VDL-1000E"_s, u"大连机床|沈阳机床|北京精雕|发那科"_s, 250000,
                 1200000, 12),
               M(u"卧式加工中心"_s, u"HMC63|TH6363|a81nx"_s, u"大连机床|牧野机床|马扎克"_s, 900000, 4800000, 15),
               M(u"龙门加工中心"_s, u"GMC2060|XK2120|HDL-2518"_s, u"北京第一机床|济南二机床|沈阳机床"_s, 1200000,
                 5000000, 15) }),
        Leaf(2, u"铣床"_s, 5, 0, machining,
             { M(u"立式升降台铣床"_s, u"X5032|X5040|XA6132"_s, u"北京第一机床|南通科技|长征机床"_s, 45000, 160000, 15),
               M(u"数控铣床"_s, u"XK7132|XK714|XKA5032A"_s, u"北京第一机床|南通科技"_s, 120000, 380000, 12) }),
        Leaf(2, u"磨床"_s, 4, cfPrecise, machining,
             { M(u"外圆磨床"_s, u"M1432B|MK1320|M1332"_s, u"上海机床厂|无锡机床|杭州机床"_s, 90000, 600000, 15),
               M(u"平面磨床"_s, u"M7130|M7132H|MKS7150"_s, u"杭州机床|上海机床厂"_s, 60000, 420000, 15) }),
        Leaf(2, u"钻床"_s, 5, 0, machining,
             { M(u"摇臂钻床"_s, u"Z3040|Z3050|Z3063"_s, u"中捷摇臂钻床|沈阳机床"_s, 30000, 150000, 15),
               M(u"台式钻床"_s, u"Z4012|Z516|ZQ4116"_s, u"杭州西湖台钻|浙江西菱"_s, 1500, 6000, 10) }),
        Group(1, u"锻压设备"_s),
        Leaf(2, u"压力机"_s, 5, 0, pressing,
             { M(u"开式压力机"_s, u"J23-40|J23-63|JH21-80|JH21-160"_s, u"扬力集团|济南二机床|徐锻集团"_s, 60000, 480000,
                 15),
               M(u"液压机"_s, u"YQ32-200|Y32-315|YW32-500"_s, u"天津天锻|合肥合锻"_s, 200000, 1800000, 15) }),
        Leaf(2, u"折弯机"_s, 2, 0, pressing,
             { M(u"数控折弯机"_s, u"WC67K-100/3200|PPEB-125/3100|WE67K-160/3200"_s, u"亚威机床|扬力集团|通快"_s, 150000,
                 900000, 12) }),
        Leaf(2, u"剪板机"_s, 2, 0, pressing,
             { M(u"液压剪板机"_s, u"QC12Y-6×2500|QC11K-8×3200|QC12K-4×2500"_s, u"亚威机床|扬力集团"_s, 80000, 350000,
                 15) }),
        Leaf(1, u"铸造设备"_s, 3, 0, u"铸造车间"_s,
             { M(u"中频感应电炉"_s, u"GW-1.0-750|KGPS-500"_s, u"西安电炉研究所|河南太行"_s, 180000, 650000, 12),
               M(u"造型机"_s, u"Z148D|Z145W"_s, u"青岛双星铸造机械"_s, 120000, 400000, 15),
               M(u"抛丸清理机"_s, u"Q3210|Q378|Q6912"_s, u"青岛双星铸造机械|青岛黄河铸造机械"_s, 90000, 500000, 12) }),
        Leaf(
            1, u"焊接设备"_s, 6, 0, u"焊接车间|焊接车间|装配车间|机修班"_s,
            { M(u"二氧化碳气体保护焊机"_s, u"NB-350|NBC-500|YD-500GL"_s, u"唐山松下|上海沪工|深圳瑞凌"_s, 3000, 18000,
                8),
              M(u"焊接机器人"_s, u"IRB 1520ID|MA1440|TM-1400"_s, u"ABB|安川电机|发那科|唐山松下"_s, 280000, 650000, 10),
              M(u"交流弧焊机"_s, u"BX1-500|BX3-400"_s, u"上海沪工|成都电焊机厂"_s, 1500, 6000, 8) }),
        Leaf(1, u"热处理设备"_s, 2, 0, u"热处理车间"_s,
             { M(u"井式渗碳炉"_s, u"RQ3-75-9|RQ3-105-9"_s, u"西安电炉研究所|江苏丰东"_s, 150000, 500000, 15),
               M(u"箱式电阻炉"_s, u"RX3-45-9|SX2-12-10"_s, u"江苏丰东|上海实验电炉厂"_s, 20000, 120000, 12) }),
        Group(1, u"通用机械"_s),
        Leaf(2, u"空气压缩机"_s, 2, cfPower, u"动力车间"_s,
             { M(u"螺杆式空气压缩机"_s, u"GA37|GA75|SA-75A|LU55-8G"_s, u"阿特拉斯·科普柯|复盛|寿力|开山"_s, 60000,
                 380000, 12) }),
        Leaf(2, u"泵"_s, 4, cfPower, u"动力车间|动力车间|环保站|铸造车间"_s,
             { M(u"离心泵"_s, u"IS100-80-160|IS80-50-200|ISG65-160"_s, u"上海凯泉|南方泵业|格兰富"_s, 3000, 38000,
                 10) }),
        Leaf(2, u"风机"_s, 3, cfPower, u"动力车间|环保站|铸造车间|焊接车间"_s,
             { M(u"离心通风机"_s, u"4-72-6C|9-19-6.3A|Y5-47-8C"_s, u"上海鼓风机厂|浙江上风"_s, 5000, 60000, 12) }),

        Top(u"电气设备"_s, u"DQ"_s, u"生产设备"_s),
        Leaf(1, u"变压器"_s, 1, cfPower, u"动力车间"_s,
             { M(u"干式变压器"_s, u"SCB10-1000/10|SCB11-800/10|SCB13-1250/10"_s,
                 u"特变电工|西电集团|正泰电气|顺特电气"_s, 120000, 420000, 20),
               M(u"油浸式变压器"_s, u"S11-M-630/10|S13-1000/10"_s, u"特变电工|正泰电气"_s, 90000, 300000, 20) }),
        Leaf(1, u"高低压开关柜"_s, 3, cfPower, u"动力车间"_s,
             { M(u"高压开关柜"_s, u"KYN28A-12|XGN15-12"_s, u"上海电气|正泰电气|施耐德电气"_s, 40000, 160000, 20),
               M(u"低压配电柜"_s, u"GGD|GCS|MNS"_s, u"正泰电气|施耐德电气|德力西"_s, 15000, 80000, 20) }),
        Leaf(1, u"柴油发电机组"_s, 1, cfPower, u"动力车间"_s,
             { M(u"柴油发电机组"_s, u"500GF|300GF-W|C400D5"_s, u"玉柴|潍柴动力|康明斯"_s, 90000, 560000, 15) }),
        Leaf(1, u"变频器"_s, 3, 0, u"动力车间|电修班|机加工车间|装配车间"_s,
             { M(u"变频器"_s, u"ACS580-01-045A|6SL3210-1PE24-5UL0|FR-A840-00770|MD500T37G"_s,
                 u"ABB|西门子|三菱电机|汇川技术"_s, 6000, 45000, 10) }),

        Top(u"仪器仪表"_s, u"YQ"_s, u"生产设备"_s, u"计量器具须按周期送检"_s),
        Group(1, u"电子测量仪器"_s),
        Leaf(2, u"示波器"_s, 2, cfMeasuring, u"电修班|计量室|设计室"_s,
             { M(u"数字示波器"_s, u"DS1104Z|MSO5104|TBS2104|DSOX3024T"_s, u"普源精电|泰克|是德科技"_s, 3500, 85000,
                 8) }),
        Leaf(2, u"信号发生器"_s, 1, cfMeasuring, u"电修班|计量室|设计室"_s,
             { M(u"函数信号发生器"_s, u"DG1032Z|AFG31052|33500B"_s, u"普源精电|泰克|是德科技"_s, 3000, 42000, 8) }),
        Leaf(1, u"计量器具"_s, 6, cfMeasuring | cfPrecise, u"计量室|检验班|检验班|机加工车间"_s,
             { M(u"三坐标测量机"_s, u"Global S 07.10.07|CONTURA 7/10/6|CROMA 8106"_s, u"海克斯康|蔡司|思瑞测量"_s,
                 450000, 1600000, 15),
               M(u"数显卡尺"_s, u"500-196-30|111-101"_s, u"三丰|桂林量具"_s, 1000, 3500, 5),
               M(u"外径千分尺"_s, u"103-137|211-101"_s, u"三丰|哈尔滨量具刃具"_s, 1000, 4200, 5),
               M(u"影像测量仪"_s, u"VMS-3020|QV Apex 302"_s, u"天准科技|三丰|思瑞测量"_s, 80000, 420000, 10) }),
        Leaf(
            1, u"理化分析仪器"_s, 2, cfMeasuring | cfPrecise, u"理化实验室"_s,
            { M(u"直读光谱仪"_s, u"SPECTROMAXx|ARL 4460|M5000"_s, u"斯派克|赛默飞世尔|钢研纳克"_s, 350000, 1200000, 12),
              M(u"洛氏硬度计"_s, u"HR-150A|HRS-150|TH320"_s, u"莱州华银|时代集团"_s, 3000, 26000, 10),
              M(u"万能材料试验机"_s, u"WAW-600B|WDW-100E|5985"_s, u"济南试金|长春试验机|英斯特朗"_s, 60000, 900000,
                12) }),

        Top(u"运输设备"_s, u"YS"_s, u"运输工具"_s),
        Leaf(1, u"叉车"_s, 3, 0, u"原料仓库|成品仓库|装配车间|运输班"_s,
             { M(u"内燃平衡重叉车"_s, u"CPCD30|CPCD50|FD30T"_s, u"合力叉车|杭叉集团|林德叉车"_s, 75000, 220000, 10),
               M(u"电动叉车"_s, u"CPD15|CPD20|E20"_s, u"合力叉车|杭叉集团|林德叉车"_s, 60000, 180000, 8) }),
        Leaf(
            1, u"载货汽车"_s, 1, 0, u"运输班"_s,
            { M(u"轻型载货汽车"_s, u"JX1041TG26|BJ1045V9JEA"_s, u"江铃汽车|福田汽车"_s, 90000, 160000, 10),
              M(u"重型载货汽车"_s, u"CA1250P66K2L5T1E5|ZZ1257N4347E1"_s, u"一汽解放|中国重汽"_s, 280000, 450000, 10) }),
        Leaf(1, u"乘用车"_s, 1, 0, u"运输班"_s,
             { M(u"商务车"_s, u"GL8 ES|瑞风M4"_s, u"上汽通用|江淮汽车"_s, 180000, 350000, 8),
               M(u"轿车"_s, u"帕萨特 330TSI|雅阁 260TURBO"_s, u"上汽大众|广汽本田"_s, 160000, 280000, 8) }),

        Top(u"特种设备"_s, u"TZ"_s, u"生产设备"_s, u"须按规定定期检验"_s),
        Leaf(1, u"起重机械"_s, 4, 0, lifting,
             { M(u"桥式起重机"_s, u"QD10t-22.5m|LH16t-19.5m|QD20/5t-28.5m"_s,
                 u"卫华集团|河南矿山起重机|大连华锐重工|徐工集团"_s, 120000, 900000, 20),
               M(u"电动单梁起重机"_s, u"LD5t-16.5m|LDA10t-22.5m"_s, u"卫华集团|河南矿山起重机"_s, 35000, 120000, 20),
               M(u"门式起重机"_s, u"MH10t-20m|MG32/10t-30m"_s, u"卫华集团|徐工集团"_s, 180000, 1500000, 20) }),
        Leaf(1, u"压力容器"_s, 2, cfPower, u"动力车间|动力车间|热处理车间"_s,
             { M(u"储气罐"_s, u"C-2.0/0.8|C-6.0/1.0"_s, u"上海申江压力容器|无锡化工装备"_s, 6000, 45000, 15),
               M(u"管壳式换热器"_s, u"BEM600-1.6-80|BEM800-1.0-150"_s, u"无锡化工装备"_s, 40000, 300000, 15) }),
        Leaf(1, u"锅炉"_s, 1, cfPower, u"动力车间"_s,
             { M(u"燃气蒸汽锅炉"_s, u"WNS4-1.25-Q|WNS6-1.6-Q"_s, u"无锡华光锅炉|郑州锅炉"_s, 400000, 1800000, 20) }),
        Leaf(
            1, u"电梯"_s, 1, 0, u"行政办公室|行政办公室|成品仓库"_s,
            { M(u"载货电梯"_s, u"TKJ2000/0.5-JX|HOPE-II 2000kg"_s, u"日立电梯|奥的斯电梯|通力电梯"_s, 150000, 420000,
                20),
              M(u"乘客电梯"_s, u"GeN2-MR 1000kg|3000+ MRL"_s, u"奥的斯电梯|迅达电梯|三菱电机"_s, 200000, 600000, 20) }),
        Leaf(1, u"场(厂)内专用机动车辆"_s, 1, 0, u"运输班|原料仓库|成品仓库"_s,
             { M(u"电动牵引车"_s, u"QDD30|QDD60"_s, u"杭叉集团|合力叉车"_s, 40000, 150000, 8),
               M(u"防爆叉车"_s, u"CPCD30-FB|CPD20-FB"_s, u"合力叉车|杭叉集团"_s, 120000, 320000, 10) }),

        Top(u"办公设备"_s, u"BG"_s, u"非生产设备"_s),
        Leaf(1, u"复印打印设备"_s, 3, 0, offices,
             { M(u"数码复合机"_s, u"MP 3055SP|bizhub C300i|iR-ADV C5535"_s, u"理光|柯尼卡美能达|佳能"_s, 12000, 65000,
                 6),
               M(u"激光打印机"_s, u"LaserJet Pro M404dn|HL-5595DN|P3010"_s, u"惠普|兄弟|奔图"_s, 1500, 4800, 5) }),
        Leaf(1, u"空调设备"_s, 4, 0, u"行政办公室|信息中心|计量室|理化实验室|财务部|设计室"_s,
             { M(u"柜式空调"_s, u"KFR-72LW|KFR-120LW"_s, u"格力电器|美的集团|海尔"_s, 6000, 22000, 8),
               M(u"中央空调机组"_s, u"LSBLG-1200|30XW-1002"_s, u"格力电器|开利|约克"_s, 280000, 1800000, 15) }),
        Leaf(1, u"投影设备"_s, 1, 0, u"行政办公室|销售部|设计室"_s,
             { M(u"投影仪"_s, u"CB-2265U|VPL-EX570|NP-CD2105"_s, u"爱普生|索尼|NEC"_s, 4000, 18000, 6) }),

        Top(u"IT设备"_s, u"IT"_s, u"电子设备"_s),
        Group(1, u"计算机"_s),
        Leaf(2, u"台式计算机"_s, 10, 0, offices + u"|计量室|机加工车间|装配车间|原料仓库"_s,
             { M(u"台式计算机"_s, u"ThinkCentre M720t|OptiPlex 7090|ProDesk 400 G7|启天M430"_s, u"联想|戴尔|惠普"_s,
                 3500, 9800, 5),
               M(u"图形工作站"_s, u"ThinkStation P520|Precision 3660|Z4 G4"_s, u"联想|戴尔|惠普"_s, 12000, 48000, 5) }),
        Leaf(2, u"笔记本电脑"_s, 6, 0, offices,
             { M(u"笔记本电脑"_s, u"ThinkPad T14|Latitude 5420|EliteBook 840 G8|MateBook 14"_s,
                 u"联想|戴尔|惠普|华为"_s, 4800, 15000, 5) }),
        Leaf(1, u"服务器"_s, 1, 0, u"信息中心"_s,
             { M(u"机架式服务器"_s, u"PowerEdge R740|ThinkSystem SR650|FusionServer 2288H V5|NF5280M5"_s,
                 u"戴尔|联想|华为|浪潮"_s, 28000, 180000, 6),
               M(u"磁盘阵列"_s, u"ME4024|OceanStor 5300 V5"_s, u"戴尔|华为"_s, 60000, 380000, 6) }),
        Leaf(1, u"网络设备"_s, 3, 0, u"信息中心"_s,
             { M(u"核心交换机"_s, u"S7706|S12504X|S7506E"_s, u"华为|新华三|锐捷网络"_s, 60000, 420000, 8),
               M(u"接入交换机"_s, u"S5735-L48T4X|S5130S-52S-EI|RG-S2910"_s, u"华为|新华三|锐捷网络"_s, 2500, 12000, 6),
               M(u"防火墙"_s, u"USG6555E|F1060"_s, u"华为|新华三"_s, 18000, 120000, 6) }),
    };
}

// Pairs of a fault and its remedy, keyed by the prefix of each top category. Each of the seven
// prefixes in CataDefs has a list, so a lookup by any of them finds one. Each pair names the fault
// first and the remedy second. QHash::insert replaces an existing key, and each prefix is inserted
// only once.
QHash<QString, QList<TFault>> Faults()
{
    QHash<QString, QList<TFault>> f;
    // The machinery list is the longest, with eight pairs.
    f.insert(u"JX"_s,
             { { u"主轴异响,加工精度下降"_s, u"更换主轴轴承,重新调整预紧力并检测精度"_s },
               { u"液压系统漏油"_s, u"更换液压缸密封圈和油管接头"_s },
               { u"导轨润滑不良,低速爬行"_s, u"清洗润滑油路,更换定量分油器"_s },
               { u"刀架换刀不到位"_s, u"调整刀架定位,更换霍尔元件"_s },
               { u"冷却泵不出水"_s, u"更换冷却泵,清理冷却箱"_s },
               { u"伺服报警,X轴无法回零"_s, u"更换编码器电缆,重新设定参考点"_s },
               { u"传动皮带磨损打滑"_s, u"更换传动皮带并调整张紧"_s },
               { u"气动夹具动作缓慢"_s, u"更换电磁阀,清理气路"_s } });
    // Electrical equipment, five pairs.
    f.insert(u"DQ"_s,
             { { u"绝缘电阻偏低"_s, u"烘干处理并更换受潮绝缘件"_s },
               { u"接触器触头烧蚀"_s, u"更换交流接触器"_s },
               { u"温升过高,冷却风扇不转"_s, u"更换冷却风扇,清理散热通道"_s },
               { u"频繁过流跳闸"_s, u"检查负载回路,更换损坏的断路器"_s },
               { u"母排连接处发热"_s, u"紧固母排连接螺栓,处理氧化接触面"_s } });
    // Instruments, four pairs, including calibration and probe faults.
    f.insert(u"YQ"_s,
             { { u"示值超差,校准不合格"_s, u"送计量所校准,调整后合格"_s },
               { u"显示屏无显示"_s, u"更换显示模块"_s },
               { u"测头损坏"_s, u"更换测头并重新标定"_s },
               { u"通讯故障,无法上传数据"_s, u"更换通讯模块,重装驱动程序"_s } });
    // Transport equipment, five pairs.
    f.insert(u"YS"_s,
             { { u"发动机启动困难"_s, u"更换燃油滤清器,检修启动机"_s },
               { u"制动效果差"_s, u"更换制动片,调整制动间隙"_s },
               { u"门架举升无力"_s, u"更换多路阀密封件,补充液压油"_s },
               { u"轮胎磨损严重"_s, u"更换轮胎"_s },
               { u"蓄电池亏电"_s, u"更换蓄电池"_s } });
    // Special equipment, six pairs spanning cranes, pressure vessels, lifts and boilers.
    f.insert(u"TZ"_s,
             { { u"钢丝绳断丝超标"_s, u"更换钢丝绳"_s },
               { u"制动器打滑"_s, u"更换制动瓦,调整制动力矩"_s },
               { u"安全阀起跳压力偏高"_s, u"安全阀送检校验并重新铅封"_s },
               { u"门锁回路故障"_s, u"更换门锁触点,调整门刀"_s },
               { u"限位开关失灵"_s, u"更换限位开关"_s },
               { u"燃烧器点火失败"_s, u"清洗点火电极,更换点火变压器"_s } });
    // Office equipment has the shortest list, three pairs.
    f.insert(u"BG"_s,
             { { u"卡纸,定影组件损坏"_s, u"更换定影组件"_s },
               { u"不制冷"_s, u"检漏补焊,加注制冷剂"_s },
               { u"投影画面偏暗"_s, u"更换灯泡,清洁滤网"_s } });
    // IT equipment, five pairs.
    f.insert(u"IT"_s,
             { { u"硬盘故障,无法启动"_s, u"更换硬盘,恢复系统和数据"_s },
               { u"电源模块损坏"_s, u"更换电源模块"_s },
               { u"端口频繁掉线"_s, u"更换光模块,重新配置端口"_s },
               { u"主板故障"_s, u"更换主板"_s },
               { u"屏幕花屏"_s, u"更换显示屏"_s } });
    // Looking up an unknown prefix with QHash::value gives an empty list rather than failing.
    return f;
}

} // namespace DemoCatalog
