<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>EMixerError</name>
    <message>
        <source>デバイスIDは不正です</source>
        <translation>The device ID is invalid</translation>
    </message>
    <message>
        <source>無効なハンドルです</source>
        <translation>Invalid handle</translation>
    </message>
    <message>
        <source>デバイスドライバがありません</source>
        <translation>No device driver</translation>
    </message>
    <message>
        <source>メモリを割り当てられないかメモリをロックできません</source>
        <translation>Cannot allocate or lock memory</translation>
    </message>
    <message>
        <source>無効なフラグです</source>
        <translation>Invalid flag</translation>
    </message>
    <message>
        <source>無効なパラメータです</source>
        <translation>Invalid parameter</translation>
    </message>
    <message>
        <source>無効なラインです</source>
        <translation>Invalid line</translation>
    </message>
    <message>
        <source>無効なコントロールです</source>
        <translation>Invalid control</translation>
    </message>
    <message>
        <source>不明なエラー:%1</source>
        <translation>Unknown error: %1</translation>
    </message>
</context>
<context>
    <name>TBrowseDialog</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>フォルダの参照</source>
        <translation>Browse for Folder</translation>
    </message>
</context>
<context>
    <name>TForm_Setting</name>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>通常モード</source>
        <translation>Normal mode</translation>
    </message>
    <message>
        <source>表示するまでの時間</source>
        <translation>Show after</translation>
    </message>
    <message>
        <source>[0.0秒]</source>
        <translation>[0.0 s]</translation>
    </message>
    <message>
        <source>非表示までの時間</source>
        <translation>Hide after</translation>
    </message>
    <message>
        <source>表示位置</source>
        <translation>Corner</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Ctrlキーが押されている時だけ操作する</source>
        <translation>Only while Ctrl is held</translation>
    </message>
    <message>
        <source>他のスキンを使用する</source>
        <translation>Use a skin</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>常に表示する</source>
        <translation>Always show</translation>
    </message>
    <message>
        <source>非表示モード</source>
        <translation>Hidden mode</translation>
    </message>
    <message>
        <source>使用するキー</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>音量が１変化する距離(Pixel)</source>
        <translation>Pixels per volume step</translation>
    </message>
    <message>
        <source>ボリュームだけ表示する</source>
        <translation>Show the volume</translation>
    </message>
    <message>
        <source>+ ↑↓キーでも調節可</source>
        <translation>+ ↑↓ keys as well</translation>
    </message>
    <message>
        <source>+ Mキーでミュート</source>
        <translation>+ M key mutes</translation>
    </message>
    <message>
        <source>カーソル移動</source>
        <translation>Cursor movement</translation>
    </message>
    <message>
        <source>左移動 : 音量小&#x3000;右移動 : 音量大</source>
        <translation>Left: quieter, right: louder</translation>
    </message>
    <message>
        <source>左移動 : 音量大&#x3000;右移動 : 音量小</source>
        <translation>Left: louder, right: quieter</translation>
    </message>
    <message>
        <source>上移動 : 音量小&#x3000;下移動 : 音量大</source>
        <translation>Up: quieter, down: louder</translation>
    </message>
    <message>
        <source>上移動 : 音量大&#x3000;下移動 : 音量小</source>
        <translation>Up: louder, down: quieter</translation>
    </message>
    <message>
        <source>[%1.1f秒]</source>
        <translation>[%1.1f s]</translation>
    </message>
</context>
<context>
    <name>TForm_murelMain</name>
    <message>
        <source>常に表示(&amp;V)</source>
        <translation>Always &amp;Visible</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Murel: サウンドデバイスがありません</source>
        <translation>Murel: no sound device</translation>
    </message>
    <message>
        <source>%1 をビットマップとして読み込めません</source>
        <translation>Cannot read %1 as a bitmap</translation>
    </message>
    <message>
        <source>%1 をスキンの設定として読み込めません</source>
        <translation>Cannot read %1 as a skin description</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write to %1</translation>
    </message>
</context>
</TS>
