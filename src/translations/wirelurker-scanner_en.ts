<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AppDelegate</name>
    <message>
        <source>正在扫描WireLurker病毒...</source>
        <translation>Scanning for WireLurker...</translation>
    </message>
    <message>
        <source>发现了WireLurker病毒，请立即清除！</source>
        <translation>WireLurker found. Remove it now!</translation>
    </message>
    <message>
        <source>立即清除</source>
        <translation>Remove Now</translation>
    </message>
    <message>
        <source>你的电脑是安全的!</source>
        <translation>Your computer is safe!</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start Scan</translation>
    </message>
    <message>
        <source>已成功清除WireLurker病毒！</source>
        <translation>WireLurker has been removed!</translation>
    </message>
    <message>
        <source>WireLurker病毒爆发，一键查杀！</source>
        <translation>Stop WireLurker in one click!</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>WireLurker病毒爆发，一键查杀！</source>
        <translation>Stop WireLurker in one click!</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start Scan</translation>
    </message>
    <message>
        <source>WireLurker 病毒查杀</source>
        <translation>WireLurker Scanner</translation>
    </message>
    <message>
        <source>扫描进度</source>
        <translation>Scan progress</translation>
    </message>
</context>
<context>
    <name>kit::TitleBarWindow</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
</context>
</TS>
