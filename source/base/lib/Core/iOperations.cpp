// Operations and user rights.
#include "base/lib/Core/iOperations.h"

#include <unordered_map>

#include "base/lib/Core/iSystemEventScript.h"
#include "base/lib/Core/iTCPComm.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iVeltoSystem.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

// When a row is stored.
enum TRowCondition : Byte {
  // This value matches neither skip test in ZtRegisterOperations, so a row that carries it gets
  // its name under every localisation and in both editions.
  ocAlways,
  // Only for the Czech and Swiss localisations.
  ocCzechOrSwiss,
  // Not on the K1 edition.
  ocNotK1,
};

// One row pairs an operation's GUID with its display name and the rule for storing that name. The
// condition governs the name alone: ZtAllOperationIds reads the same rows and returns the GUID
// whatever the condition says.
struct TOperationRow {
  // This GUID is the identity of the operation. Display names cannot serve for that, because
  // several rows share one text; "Schváliť", for example, stands in the common group and again in
  // the production group under another GUID.
  TGUID Operation;
  // Tested only in ZtRegisterOperations. A new condition value needs its own skip test there,
  // since a value that matches no test is stored like ocAlways.
  TRowCondition Condition;
  // Points to a string literal, so the row owns nothing and the pointer stays valid for the whole
  // run. ZtStoreOperationName makes its own String from it. Keep it non-empty, because an empty
  // name means "remove the entry" there.
  const Char* Name;
};

// The table below is constexpr, so these calls run during compilation and start-up has no GUID
// text left to parse. The short name keeps each row on one line.
constexpr TGUID G(const char* text) { return TGUID::Parse(text); }

// Every operation row, in group order and within a group in list order. The
// security definitions of the host refer to the operations by these GUIDs,
// so a GUID never changes once given.
constexpr TOperationRow kOperationRows[] = {
    // 1. General
    {G("{AB5BCECE-839D-492D-B3F8-F4FB32518A85}"), ocAlways, u"Zobraziť"},
    {G("{6AABC728-D35A-4DAE-81C7-AE03FB58E6C6}"), ocAlways, u"Použiť"},
    {G("{92579EC6-85DE-49F4-8F12-FFB99F2B230C}"), ocAlways, u"Vykonať/zrušiť uzávierku skladu"},
    {G("{AA07950C-BF96-4C39-8C0E-D7C2564B4692}"), ocAlways, u"Vystaviť"},
    {G("{25F710B8-6046-4D09-8D4F-0925F4C9E434}"), ocAlways, u"Spracovať"},
    // 2. Common operations
    {G("{2141A86D-8185-4330-8C49-FE0406B41996}"), ocAlways, u"Spustiť"},
    {G("{54D73BD4-6F55-48BB-BEAF-2E9A2301F396}"), ocAlways, u"Opraviť"},
    {G("{853C304B-9B54-43F6-8D3E-ECC993361843}"), ocAlways, u"Tlačiť"},
    {G("{A2169880-AB0C-49A7-9F2E-CE13450568DF}"), ocAlways, u"Exportovať"},
    {G("{E90FD6D7-A68A-4463-B313-53766C4A24AD}"), ocAlways, u"Vymazať"},
    {G("{DA46798A-95AD-4FAA-93B5-6E0C43C782E9}"), ocAlways, u"Pridať"},
    {G("{95BC5817-8678-41CA-A733-27570E050229}"), ocAlways, u"Obnoviť"},
    {G("{03400537-7B4C-4228-96DF-3C1CFB04BD9C}"), ocAlways, u"Zrušiť uzavretie"},
    {G("{1E231977-C958-4F21-8FC7-D2A260F1529A}"), ocAlways, u"Uzatvoriť"},
    {G("{957F5CC4-7F52-4F14-85C2-D3C6A624032B}"), ocAlways, u"Generovať"},
    {G("{3CC37E97-6D9D-4698-A4ED-FDB7BF8461A6}"), ocAlways, u"Prepojiť"},
    {G("{13A2E1F0-6472-4E91-BDB8-B2622B065B53}"), ocAlways, u"Vymazať z histórie"},
    {G("{4E5D600A-E920-44EE-9831-D4735FD9392F}"), ocAlways, u"Priradiť"},
    {G("{6F869F98-72C7-4AA5-8403-0B0248A1B1F0}"), ocAlways, u"Skupinovať - rozdeliť"},
    {G("{F0D48A95-9FFC-420F-8CBA-DACF2F9FFDEB}"), ocAlways, u"Skupinovať - presunúť"},
    {G("{E85D0FCC-491B-4262-86D3-C0E6777C385E}"), ocAlways, u"Vyrovnať súvzťažnú skupinu"},
    {G("{AD2EFADC-C3FD-4220-B5D3-16D6AE630814}"), ocAlways, u"Zrušiť vyrovnanie súvztažné skupiny"},
    {G("{7868F048-E6E9-4771-B5FA-3486F95BF1DD}"), ocAlways, u"Auditovať"},
    {G("{86F7B400-1BF6-48E2-80E2-237D115E0DDF}"), ocAlways, u"Odauditovať"},
    {G("{23FA75EC-DE49-4CBB-A2E0-2EB1BCC95808}"), ocAlways, u"Vracať do žiadostí"},
    {G("{C9A8A921-EA9F-4E90-AD3C-F8A6DB612E6C}"), ocAlways, u"Zaúčtovať"},
    {G("{39EBDC5D-A2F2-4503-A4F5-585CA9B39427}"), ocAlways, u"Zrušiť zaúčtovanie"},
    {G("{548D8E68-41A6-4F3C-B7AB-80E6A8F0166A}"), ocAlways, u"Vytvorenie platobného príkazu"},
    {G("{09E3E2FE-E3A4-4C57-8A55-4CD7ECF53B54}"), ocAlways, u"Generovanie žiadostí o platobné príkazy"},
    {G("{DFFF10EC-FB84-4216-AB56-9EB850C917B3}"), ocAlways, u"Povoliť opravu čísla bankového účtu partnera v sprievodcovi Generovanie žiadostí o platobné príkazy"},
    {G("{244C4809-7C13-415B-B5D2-72AC48E24633}"), ocAlways, u"Generovať hromadne"},
    {G("{E1F9D88B-31C8-4FED-AA17-E7F88B1E97C6}"), ocAlways, u"Preúčtovať"},
    {G("{F7DB6DA5-DC43-4BF3-925B-0778B1F6EE57}"), ocAlways, u"Vytvoriť revíziu"},
    {G("{ADCE0F16-D1FC-434A-9A33-60A2BCD9061E}"), ocAlways, u"Prehliadať a tlačiť revízie"},
    {G("{EB7F4E7F-19FB-4869-9CAA-EC5FC657D5FB}"), ocAlways, u"Zmeniť popis revízie"},
    {G("{A769AFB8-A6F6-412D-B782-8BE9D407F7A9}"), ocAlways, u"Vymazať revíziu"},
    {G("{C50D3D6C-FBA7-4926-8623-B97A2C9B9A87}"), ocAlways, u"Odstrániť zdrojové kódy"},
    {G("{2FE66EA5-1BDE-4378-A3A7-B280234A27B5}"), ocAlways, u"Exportovať balíčky skriptov"},
    {G("{A7656ABE-0AE1-4A6A-ADFD-79E277DFBB90}"), ocAlways, u"Skompilovať skript"},
    {G("{585C8C16-F7A6-43E4-8576-E36FB6D0D408}"), ocAlways, u"Pripojiť / odpojiť pripravovaciu pozíciu"},
    {G("{0FED687C-2620-466D-AE61-5C1FA68EF671}"), ocAlways, u"Exportovať B2B"},
    {G("{48639BDF-CE0B-4FE8-90D1-7F91D2EADE16}"), ocAlways, u"Importovať B2B"},
    {G("{BF8F2451-4FF8-4DA9-8936-FC28F054EC95}"), ocAlways, u"Expertný import"},
    {G("{5C71E4B1-FE2C-44F5-95D3-0B49DD6EC820}"), ocAlways, u"Schváliť"},
    {G("{C3ECAB4C-E1E1-4453-8855-EC2B139421F7}"), ocAlways, u"Zrušiť schválenie"},
    {G("{B8D531D0-5308-4CC9-938F-23D4CE16FA82}"), ocAlways, u"Zobraziť zdroje"},
    {G("{715E8A87-245D-4C96-8A83-3190981738E9}"), ocAlways, u"Zobraziť finančný plán"},
    {G("{66A28BCA-887C-48DD-AC4F-7B2735B9E852}"), ocAlways, u"Meniť finančný plán"},
    {G("{41D959D4-CC05-4D9D-B0B0-3A366A39AD04}"), ocAlways, u"Zobraziť kontrolné body"},
    {G("{F8A249E2-2C68-419F-BBA2-8D0FE266D8D5}"), ocAlways, u"Pripojiť prílohy"},
    {G("{AFCBD6D9-7AC3-496F-A886-AE85CCDDB7C0}"), ocAlways, u"Odpojiť prílohy"},
    {G("{A4430D3F-2445-4CDF-8750-2277E05AFF39}"), ocAlways, u"Fakturovať"},
    {G("{2B21E002-7788-470E-9C41-F36A5AE79413}"), ocAlways, u"Meniť počiatky účtov v akomkoľvek období"},
    {G("{E7F78A0B-0607-41AB-8410-DCC2D090D641}"), ocAlways, u"Meniť vyrobené množstvo"},
    // 3. Programming interface
    {G("{8C864D6B-1692-44A3-9DC1-FE7CB63A9993}"), ocAlways, u"Vykonať"},
    {G("{3F9A12DA-CBDD-424E-BEF0-217D30716EC7}"), ocAlways, u"Meta informácie"},
    {G("{2087E5D4-D329-4C61-9BFE-0C5F85E8A2D6}"), ocAlways, u"App screen"},
    {G("{2D5E0AE0-C8C5-47E8-8D1B-7A373A4DD198}"), ocAlways, u"Nastavenie"},
    {G("{B40462A8-55DA-4EAA-91E1-B7925B157CE9}"), ocAlways, u"Open API dokumentácia"},
    {G("{B65CF1F0-CAD2-437A-B25A-10079BE7C6E6}"), ocAlways, u"Velto dokumentácia"},
    {G("{7C3AE886-CCEB-4101-B1BC-E958B9479F52}"), ocAlways, u"Získať informácie o aktuálnom užívateľovi"},
    {G("{8D4FEA78-DA10-429D-B321-390E6663C2EE}"), ocAlways, u"Vystaviť prihlasovací token"},
    {G("{32B26311-F0C7-4AC7-9B56-F2945FB5135C}"), ocAlways, u"Obnoviť prihlasovací token"},
    {G("{48D1D6B7-5C97-416B-AFE4-234AB8983D5E}"), ocAlways, u"Zmeniť prihlasovacie údaje"},
    {G("{2718BA39-F1C1-4CB8-B9A2-B61FB8E1419F}"), ocAlways, u"Získať dynsql definície"},
    {G("{DDAAD13B-646B-435B-B7A8-EC3D1C36E89D}"), ocAlways, u"Vykonať dynsql"},
    {G("{55CF17A2-90DD-40C4-885D-D5EEA8B5064F}"), ocAlways, u"Použiť importovací manažér"},
    {G("{F3908119-9133-4A72-974C-6804B9C33CA2}"), ocAlways, u"Získať uptime servera"},
    {G("{B72195D1-46F9-41A6-AD8F-8387AC28D0BF}"), ocAlways, u"Získať informácie z poolu"},
    {G("{1C9D225D-13C4-4D64-8C03-686B2FF8BCFF}"), ocAlways, u"Vyprázdniť pool"},
    {G("{E53C794E-197A-4008-8D19-C9251B7DF1E6}"), ocAlways, u"Použiť sessions"},
    {G("{6313F82E-5E43-43C3-88AD-55F957849832}"), ocAlways, u"Získať"},
    // 4. Application functions
    {G("{6C7CB640-0101-42C6-8F12-14A91247DD31}"), ocAlways, u"Začať"},
    {G("{1E1B4FC2-168D-4847-99D2-88C5606F0667}"), ocAlways, u"Zrušiť"},
    {G("{3AAFB8D2-5D50-4269-9ABA-5502C21D94DA}"), ocAlways, u"Ukončiť"},
    {G("{9BBA2129-39C4-4B25-9A3E-EA5BE3401219}"), ocAlways, u"Vynulovať skutočný počet"},
    {G("{7666FCF0-52CF-4A18-B471-0DBECEA129B0}"), ocAlways, u"Opravovať riadky"},
    {G("{7608D5E1-560D-4669-94F7-055F39EB639A}"), ocAlways, u"Súhrnne zaúčtovať"},
    {G("{B5A812AD-B211-4074-95DC-CCC5194D7EFF}"), ocAlways, u"Generovanie kurzových rozdielov"},
    {G("{63195B71-C895-4F2B-B875-90FFAB016910}"), ocAlways, u"Pridať cenu"},
    {G("{30E6295B-BEEF-48F8-8E9F-F33E55A17249}"), ocAlways, u"Vymazať cenu"},
    {G("{C186D8C4-8B18-4425-A718-196F9D6A74F5}"), ocAlways, u"Akceptovať zmenu ceny"},
    {G("{1EAEF5AE-FB73-4330-A03F-548B55A340FA}"), ocAlways, u"Meniť cenu"},
    {G("{B61DFAB9-36D9-49E6-B5F7-1F4EB253B3FA}"), ocAlways, u"Meniť ponúkanie všetkým"},
    {G("{01E8CF28-B93C-45CD-89EF-4DAE19B7CAD6}"), ocAlways, u"Nastaviť e-banking"},
    {G("{818B18D5-EE8A-41D1-9F8E-25F987BAD54B}"), ocAlways, u"Odoslať plat.príkaz e-bankingom"},
    {G("{34C9A485-3A17-48EC-9E8F-0C00959A422C}"), ocAlways, u"Prijať bank.výpis e-bankingom"},
    {G("{3DBB0361-7337-45D7-8646-7F8B8D4DC1A6}"), ocAlways, u"Zobrazenie súvislostí"},
    {G("{5DF8E7A7-8859-4A48-83CE-CB10825110EC}"), ocAlways, u"Použiť funkciu SQLSelect/ZtSQLSelect"},
    {G("{9FC361F9-ACCB-478D-BBB1-A5F4F6292506}"), ocAlways, u"Vidieť nákupné ceny"},
    {G("{C1B305D3-B6BD-4F18-A729-653B9773A2B7}"), ocAlways, u"Modifikovať definovateľné panely"},
    {G("{C514B726-C989-444B-92BF-7F56C291AE8F}"), ocAlways, u"Kopírovať zoznam do schránky / exportovať zoznam"},
    {G("{DA773510-C6F5-4215-B4C0-1D44F2DA8D9E}"), ocAlways, u"Modifikovať pomenované masky pre formátovanie desatin. čísel"},
    {G("{2B430DD0-968D-415A-B7C9-79C983DCF211}"), ocAlways, u"Opravovať dodávateľa"},
    {G("{B9625856-E625-464B-A9A7-EC3B2F39708C}"), ocAlways, u"Opravovať odberateľa"},
    {G("{179B3EA3-8AAA-4861-9BD7-2A9CA91EE303}"), ocAlways, u"Opravovať náhrady"},
    {G("{5ADF1F18-EB82-429E-BB26-70CC50377B20}"), ocAlways, u"Import"},
    {G("{A29B54B1-948C-4652-8B94-B19BBCD94562}"), ocAlways, u"Meniť predajnú a nákupnú cenu na dokladoch"},
    {G("{6FCE56E8-886C-46B2-8904-B1D2A4860435}"), ocAlways, u"Meniť nastavenie zliav na dokladoch"},
    {G("{E9BAAD05-8857-45E5-B7B2-C82010F8CE02}"), ocAlways, u"Zlučovať a osamostatňovať firmy"},
    {G("{9370D54C-EF0B-42D5-8295-6AE312D01B40}"), ocAlways, u"Opraviť zásadne"},
    {G("{AA2B13C6-0CCA-4E73-8A01-8CC040180D4F}"), ocAlways, u"Opraviť drobne"},
    {G("{D2C2DF6D-17EE-47BD-A2E2-EB5D35EDFD1D}"), ocAlways, u"Editácia histórie položiek"},
    {G("{F25B297F-A52C-4AF6-B34D-401E47D4DBA9}"), ocAlways, u"Vystaviť dlžníkom po splatnosti"},
    {G("{12D3209C-35CA-4D11-804F-A00AFE985F4B}"), ocAlways, u"Aktualizovať splátky"},
    {G("{BC00C21A-80F5-431B-8FF1-2F51FE5578C6}"), ocAlways, u"Vytvárať a rušiť globálne a zdieľané definície obmedzení"},
    {G("{BCDB21C1-0AB0-44CC-9F15-6AC5DE555D6A}"), ocAlways, u"Na záložke Obmedzenie dovoliť len jednoduchý režim (Menej funkcií)"},
    {G("{9E05A489-CF2C-4871-82EE-C0360ACC2864}"), ocAlways, u"Na záložke Obmedzenie dovoliť export a import definícií"},
    {G("{3C795B66-8860-4C47-82A4-339B703BDF30}"), ocAlways, u"Na záložke Obmedzenie môcť zobraziť štatistiky použitia"},
    {G("{F5BFDFF7-2E5F-4BC2-82F5-6438FCC0ED5E}"), ocAlways, u"Použiť funkciu SQLUpdate"},
    {G("{BC7E3824-815D-4921-9DCB-97E559B791BD}"), ocAlways, u"Čerpať nezaplatené Zálohové listy"},
    {G("{72ABDBBE-9303-4FBD-93B6-4BD1AEDC73ED}"), ocAlways, u"Kopírovať dáta užívateľských položiek"},
    {G("{90953729-B189-4289-BA8E-9F29362FC739}"), ocAlways, u"Vidieť osobné údaje zamestnancov"},
    {G("{1AF55B6A-0FFE-447A-BFED-120C44ED75B7}"), ocAlways, u"Modifikovať zoznam stĺpcov"},
    {G("{6E67FC8E-3BE0-46B4-99AF-D5804E718AE7}"), ocAlways, u"Vytvárať a rušiť globálne definície stĺpcov"},
    {G("{55533269-323C-44D8-8AEF-C967FDDF4C53}"), ocAlways, u"Meniť formátovanie systémových stĺpcov"},
    {G("{6785EDEB-8264-46D5-8294-9C16AFE4B8BF}"), ocAlways, u"Termíny - meniť všetko"},
    {G("{3C685858-2B48-45AC-B024-00014EE7AD13}"), ocAlways, u"Termíny - meniť nerealizované"},
    {G("{02A409FD-D537-48DD-BE48-F25BC3914DDD}"), ocAlways, u"Termíny - meniť dátum reálneho termínu"},
    {G("{E420583B-63C6-4F0D-A104-97903EDECB1D}"), ocAlways, u"Meniť umiestnenie skladovej karty v skl. menu"},
    {G("{00F1C59D-7D27-424C-8E2A-56A6F6F93D0C}"), ocAlways, u"Meniť umiestnenie firmy v CRM zaradení"},
    {G("{B4774210-E8D5-43D8-854A-4EF52A287F18}"), ocAlways, u"Meniť umiestnenie osoby v CRM zaradení"},
    {G("{F2DA8EE3-6AA5-465E-ABF0-7B2A761796C1}"), ocAlways, u"Meniť príznak Vybavené"},
    {G("{BFD74379-1815-4AF2-BFFE-D4BAB377C34E}"), ocAlways, u"Pridať akčnú cenu"},
    {G("{3433CF78-C218-4F5B-BB2A-7765CA3D27E9}"), ocAlways, u"Vymazať akčnú cenu"},
    {G("{857FABA2-6F33-427F-9E88-DEB2265F2FAF}"), ocAlways, u"Meniť akčnú cenu"},
    {G("{ABD20D51-ADEC-46E0-B982-E56C7C338B23}"), ocAlways, u"Odovzdávať užívateľské nastavenia"},
    {G("{9F9872FD-5405-4887-A826-C7CAAABFE5AC}"), ocAlways, u"Meniť lokálne nastavenie tolerancie"},
    {G("{1E591877-2ECA-4657-AFA4-30C85C09FABB}"), ocAlways, u"Meniť kredit"},
    {G("{2F917CC2-142C-42E8-9AA5-E511DC1BC7D1}"), ocAlways, u"Prelomiť uzamknutie dokumentu"},
    {G("{096DE17A-B0BA-4B24-A4AC-C860C71052EC}"), ocAlways, u"Upravovať variantné vst.formuláre (okrem globálnych a variantov)"},
    {G("{4A8EE3A3-1BA3-4416-9D0E-C6BF7143F0E5}"), ocAlways, u"Plný prístup k definíciám variantných vst.formulárov"},
    {G("{F0E261D9-1DD1-4548-8C89-C4BA9090571D}"), ocAlways, u"Prepínať aktuálny variant variantných vst.formulárov"},
    {G("{CE6723A0-8353-496C-9C27-6A9D28DC94A1}"), ocAlways, u"Mazať schválené doklady"},
    {G("{88B17D7C-9CD4-4A54-8DB7-8EBFCFE89214}"), ocAlways, u"Zadávať hodnotenie (používa sa z modulu SCM)"},
    {G("{2C1B2B18-52A1-43EB-B64D-0777C5CD79A9}"), ocAlways, u"Umožniť editovať rezervácie"},
    {G("{FA68F338-C0B0-494B-927F-2760F872A87A}"), ocAlways, u"Zobraziť všetky obrázky, vrátane už priradených"},
    {G("{E2872C77-A694-4563-93A4-241E98530FAB}"), ocAlways, u"Uskutočňovať kontrolu nespoľahlivých platiteľov v číselníku firiem"},
    {G("{A5947851-8142-4B83-B699-B5D7E0ADB29C}"), ocAlways, u"Zadávať požiadavky cez zákaznícky portál"},
    {G("{FDDCB26E-3B4A-44E1-B8BF-36BCC8721EB0}"), ocAlways, u"Nesmie zadávať požiadavky na Velto Helpdesk"},
    {G("{FFF5BABD-B0FC-4A9C-8879-76F6DBB41CA1}"), ocAlways, u"Meniť príznak zaradenia do EET na dokladoch"},
    {G("{6490242A-2F7B-43B6-9FFF-C1245E1AF051}"), ocAlways, u"Vracať párovaciu skupinu do účtovnej skupiny"},
    {G("{475E742D-4048-4F93-A532-7EBB43E9E136}"), ocAlways, u"Meniť symbol párovacej skupiny"},
    {G("{AB361D18-3FE9-4296-BF3B-71EF8E231D73}"), ocAlways, u"Zmena účtov na IBAN"},
    {G("{DE56C10E-8081-4BEB-8EBF-D11633EFEFF5}"), ocAlways, u"Doplnenie párovacích znakov pre saldokontný denník"},
    {G("{35E5808B-16E1-4D92-8B31-98016918E0A9}"), ocAlways, u"Doplnenie párovacích znakov pre saldokontný denník"},
    {G("{86CF514F-5168-4BA9-B3E6-BF58C7705B1F}"), ocAlways, u"Vyhradzovať užívateľa na nepoužitom čísle"},
    {G("{BB671BE1-C3DA-4A33-B9D8-CFDE653DF290}"), ocAlways, u"Vyhradzovať užívateľa na nepoužitom čísle"},
    {G("{DD72E06B-A164-4432-87E8-7204389DF715}"), ocAlways, u"Hromadný výber firiem pre generovanie povolení na spracovanie dát"},
    {G("{9FC52C14-208E-4CDC-8654-B6E94F9F4E5B}"), ocAlways, u"Hromadný výber osôb pre generovanie povolení na spracovanie dát"},
    {G("{E138A155-EFF2-4528-B2F7-D5587FC4552E}"), ocAlways, u"(Procesné riadenie) Pri oprave umožniť zmenu zodpovednej roly a osoby"},
    {G("{36B5EDC7-A180-4F33-B292-F65D71EEB689}"), ocAlways, u"(Procesné riadenie) Opravovať doklad mimo zodpovednosť"},
    {G("{2E8D5B82-7897-4564-B0E2-7DA7B49A8909}"), ocAlways, u"Umožniť hromadné zmeny Právneho subjektu"},
    {G("{A89D417F-E12C-4B50-9376-A58E80FBB204}"), ocAlways, u"Umožniť hromadné zmeny \"Zamestnanec/Pracovník\""},
    {G("{35064307-DB05-4C36-ACAB-D4066191E798}"), ocAlways, u"Nastaviť vylúčenie z upomienok"},
    {G("{2D838954-DF29-448E-A2DC-3D2A514AC0A4}"), ocAlways, u"Nastaviť vylúčenie z upomienok o vyššiu hodnotu, ako je východisková"},
    {G("{14EC94CE-0DB8-402D-8A1C-32B94AAAAE13}"), ocAlways, u"Spracovať práva subjektov"},
    {G("{2654CAEB-1417-42A3-BF70-CE43B1E89A85}"), ocAlways, u"Automatické vyrovnanie platieb dokladu a použitie funkcie \"Doplatiť\""},
    {G("{4153C97E-CB8E-4587-B926-E2C4776E4A37}"), ocAlways, u"Hromadne predvyplniť zistený počet"},
    {G("{E7FE7523-44D0-42EE-BCB9-CAFABD8C4B2A}"), ocAlways, u"Hromadne vynulovať zistený počet"},
    {G("{8FE69661-AACE-481F-B4AE-29BCA8D520C3}"), ocAlways, u"Povoliť zmenu príznaku Hlavná jednotka"},
    // 5. Fixed assets
    {G("{672AFFC9-69FE-4995-B625-EB37E3500D07}"), ocAlways, u"Zaradiť do evidencie"},
    {G("{9E58FFBD-58CE-4D7D-B7E6-4454D3592302}"), ocAlways, u"Späť do obstarania"},
    {G("{B98D01F3-7B90-47E0-9797-E9910A66AE2D}"), ocAlways, u"Vyradiť z evidencie"},
    {G("{40E96D86-00EF-4F72-ABF6-73E7EB6ADD4D}"), ocAlways, u"Späť do evidencie"},
    {G("{9C730611-750E-4D52-94E6-335ACC2C684B}"), ocAlways, u"Prepočítať odpis"},
    {G("{EB281DC3-05D8-473A-8881-F448BE39CF74}"), ocAlways, u"Prepočítať všetky odpisy"},
    {G("{B622FD49-B0F6-47B9-8417-ABBEC21125B9}"), ocAlways, u"Nové prerušenie odpisu"},
    {G("{F74F4A83-3905-4AE1-A2C7-F99A57FB96F0}"), ocAlways, u"Oprava prerušenia odpisu"},
    {G("{822C128E-9EC8-467E-B19A-A9A81B1054F5}"), ocAlways, u"Zmazanie prerušenia odpisu"},
    {G("{E831A5B4-A5FC-4FE5-A1D0-CCC513787044}"), ocAlways, u"Zmena začiarknutia editácie daňových odpisov"},
    {G("{F0DF7E84-693B-4940-9EF9-1D04D692197E}"), ocAlways, u"Zmena začiarknutia editácie účtovných odpisov"},
    {G("{C66F0BA9-DCE6-49CE-B10E-DF1B3E114D39}"), ocAlways, u"Operácia zmien odpisových skupín"},
    {G("{B02F9A7E-F966-478E-9558-6D89A51A35A5}"), ocCzechOrSwiss, u"Oprava spôsobu rovnomerného odpisovania DNM"},
    {G("{CC9C1BA6-A7D9-4D62-9354-84C850C21CB4}"), ocAlways, u"Doplnenie chýbajúcich období na zaúčtované odpisy"},
    {G("{39759995-5D45-434E-AE13-34775D93DCA2}"), ocAlways, u"Povolenie editácie príznaku o zachovaní dĺžky daň.odpisovania po zvýšení vstupnej ceny pri zrýchlenom odpisovaní i po vykonanej zmene ceny bez ohľadu na zaúč.odpisov"},
    {G("{A087D8F2-57E8-47B1-8AF9-9B268C8FF769}"), ocNotK1, u"Povolenie zmeny daňovej odpisovej skupiny a percenta navýšenia odpisu v prvom roku v prípade zaúčtovaných odpisov"},
    {G("{81C1A896-3126-4293-A2D5-254857839917}"), ocNotK1, u"Povolenie prerušiť / zrušiť prerušenie daňových odpisov v prípade zaúčtovaných odpisov"},
    // 6. Point of sale
    {G("{A1097958-4C9D-47A7-9A36-FDB164437F0A}"), ocAlways, u"Spustiť pokladňu"},
    // 7. Payroll
    {G("{C8BEAF93-2CEF-4739-B18C-20AC6CCCF4C3}"), ocAlways, u"Generovať mzdové obdobia"},
    {G("{7A5B4758-8C6B-4E8D-AB91-1D264D369CED}"), ocAlways, u"Vypočítať priemery"},
    {G("{D340BFFC-291D-4271-8B05-3A31CB6D537C}"), ocAlways, u"Vypočítať ročné zúčtovanie z ML"},
    {G("{3648D580-A7F6-4D4A-8903-B8897AF278D3}"), ocAlways, u"Preniesť ročné zúčtovanie do ML"},
    {G("{A5CCF6FA-5B49-4B49-9979-AB0922F17072}"), ocAlways, u"Generovať mzdové listy"},
    {G("{75637D42-FF6E-4A67-843C-85D98697C104}"), ocAlways, u"Výpočet mzdových listov"},
    {G("{BFDB9601-8CCE-4743-9A86-1BA599EBC988}"), ocAlways, u"Inicializovať mzdové obdobie"},
    {G("{50218EF7-A6B8-4B5A-959A-3D25FD7D5EA2}"), ocAlways, u"Uzatvoriť mzdové obdobie"},
    {G("{3107958D-1D92-409E-8CBC-6B24D0090B4D}"), ocAlways, u"Otvoriť spätne mzdové obdobie"},
    {G("{69234F21-6041-46D4-BC15-85F38C3F00F9}"), ocAlways, u"Otvoriť spätne staršie mzdové obdobie"},
    {G("{9143AF54-D73B-41CE-AEF4-91227EE21D72}"), ocAlways, u"Definovať prevodné vzťahy"},
    {G("{E8773A70-BA80-4A32-B36D-7EBADCEC9936}"), ocAlways, u"Otvorenie agendy plat.príkazov"},
    {G("{9EB02E93-94C0-4F2A-BFCB-242AF5F3F2B1}"), ocAlways, u"Povoliť zmenu nastavenia zadávania ND spätne"},
    {G("{C2686339-7518-42F3-B8EA-A0F5C39BA172}"), ocAlways, u"Povoliť zadávanie ND zpätne"},
    {G("{86FBF29A-7510-4756-9279-E2819CE1D318}"), ocAlways, u"Vypočítať doklad ELDP"},
    {G("{76B320C5-77F8-43C4-9F99-004DE26518D1}"), ocAlways, u"Vypočítať ročné zúčtovanie z ML"},
    {G("{9037EE64-D8B4-450D-A976-C19071F01560}"), ocAlways, u"Preniesť ročné zúčtovanie do ML"},
    // 8. Work entry
    {G("{53BA2F97-E9C6-46B2-8AF8-E08D414FA61C}"), ocAlways, u"Zadávať prácu iných"},
    // 9. Production
    {G("{334A09DA-4E46-443F-9AB3-836E62025890}"), ocAlways, u"Schváliť"},
    {G("{02808750-9202-417C-B202-3DBD061C96A6}"), ocAlways, u"Hromadná zámena dielov"},
    {G("{C7372A41-F3A9-4623-8523-6A6FBA2C0862}"), ocAlways, u"Schváliť výrobné kapacity"},
    {G("{5A408D09-21D9-4B79-B02E-D792CA73C8DF}"), ocAlways, u"Schváliť kooperácie"},
    {G("{369699D2-1735-409C-85FB-C278C4E3C8C0}"), ocAlways, u"Schváliť zaistenie materiálu"},
    {G("{2020DA0C-C67E-463E-B0E4-76E8870252C6}"), ocAlways, u"Schváliť finančné zaistenie"},
    {G("{3869F2AC-ABF6-4291-9826-9174B877D879}"), ocAlways, u"Editovať normu"},
    {G("{27C5324F-ED05-45CE-B721-BEF1449C6379}"), ocAlways, u"Vytvoriť Výrobný príkaz"},
    {G("{16F916DD-AB6E-4CB6-B036-09E37EA7CF96}"), ocAlways, u"Možnosť zmeny režijnej sadzby"},
    {G("{F948FB96-69C1-4F72-AB55-2567891CA7E2}"), ocAlways, u"Spustiť výrobný príkaz"},
    {G("{CBB638C6-C25B-4C11-B659-DE89FBB894C4}"), ocAlways, u"Ukončiť výrobný príkaz"},
    {G("{138DE710-9F10-4D2E-B438-328E85003F58}"), ocAlways, u"Zadať dátum ukončenia výrobného príkazu"},
    {G("{23877279-E21B-45A8-AD6B-64BF699C539A}"), ocAlways, u"Rezervovať materiál"},
    {G("{983A6063-60E0-4BB2-B4E0-06055912838B}"), ocAlways, u"Vydať materiál"},
    {G("{AA65C6E6-E12B-4120-848B-590C2592D99F}"), ocAlways, u"Poskladať MIX"},
    {G("{5A5C7C9C-E9B4-4207-AD79-5AF412FC025E}"), ocAlways, u"Nahradiť čímkoľvek - výdaj materiálu"},
    {G("{1C4FE40D-7BDB-4963-96E4-12521C8A102D}"), ocAlways, u"Vidieť všetky prebiehajúce operácie"},
    {G("{C2BF65CA-D3FB-4D58-843B-A92B0C6B230C}"), ocAlways, u"Vykonať kontrolu"},
    {G("{470E3DC4-624D-4F69-8CE3-AB34AB53F39B}"), ocAlways, u"Prijať na sklad"},
    {G("{6F7A36FB-1E80-4918-9796-B60FE2A38340}"), ocAlways, u"Zadať dátum príjmu v."},
    {G("{B175A644-E6E8-4BF9-BA92-7E76B83F0D11}"), ocAlways, u"Zmeniť skladovú kartu výrobku"},
    {G("{FDF256E8-E507-4EDC-86D4-4877506452CE}"), ocAlways, u"Generovať Súhrnné pracovné lístky"},
    {G("{85D5E1CA-FECC-466C-B54E-F1FAF486EED4}"), ocAlways, u"Demontovať komponenty"},
    {G("{B566C0A0-7719-4EA1-A64A-D77F52A3B785}"), ocAlways, u"Vidieť kalkulácie"},
    {G("{BD73135D-617C-4C58-8F41-5703F1D0FC2B}"), ocAlways, u"Odviezť"},
    {G("{421FC27B-4BC5-4399-818E-7C0740BD40F2}"), ocAlways, u"Priviezť"},
    {G("{B8A561DD-D139-4B15-8987-1105C71DF9E5}"), ocAlways, u"Generovať požiadavku"},
    {G("{3423CA93-C822-4D78-A4D5-B7AEEFB4EA00}"), ocAlways, u"Nahradiť čímkoľvek - rezervácie"},
    {G("{68B42EDD-7F35-46E0-8755-CBBE246B943A}"), ocAlways, u"Editovať technologický postup"},
    {G("{0BB3CC7A-EC8B-40CA-B76A-57F32D6FC73E}"), ocAlways, u"Editovať dátum odvezenia a privezenia"},
    {G("{39EE80D9-9086-4036-BFD3-34C03A1D5C96}"), ocAlways, u"Oceniť poddimenzovaný výdaj"},
    {G("{A45BAC32-D3ED-47CE-A70A-4B2B9ED48A3E}"), ocAlways, u"Oceniť poddimenzovaný Pracovný lístok"},
    {G("{57A8E1B2-D768-4BD8-BD59-A74719D167EF}"), ocAlways, u"Rozšírená oprava"},
    {G("{410ED9DD-A8FA-41EE-BF0E-7097A8481255}"), ocAlways, u"Celkové precenenie všetkých výrobkov VP"},
    {G("{56C8889A-12AC-47A3-AEA6-0BC4A4CBBBCC}"), ocAlways, u"Hromadne posúvať závislé operácie"},
    {G("{2BB4C03A-8028-4438-A1DB-067A83BE48ED}"), ocAlways, u"Potvrdiť dielenský úkon"},
    // 10. Planning and campaigns
    {G("{B8F3990E-952E-4B3F-908D-4F6093C64D4B}"), ocAlways, u"Vytvárať a rušiť globálne definície časového plánu"},
    {G("{2ED63C38-A46A-4183-8B6B-C7079A77D981}"), ocAlways, u"Spustiť kampaň"},
    {G("{4F38734B-DEFC-4B00-BEB3-A5A8C1051B92}"), ocAlways, u"Vyhradzovať užívateľa na nepoužitom čísle"},
    // 11. Mail
    {G("{5BEDC7CA-8B7F-4429-BF4F-7E279A3D27EB}"), ocAlways, u"Zrušiť odoslanie"},
    {G("{898AEAFB-36F2-4F9E-935F-56CA6AA2A036}"), ocAlways, u"Opravovať odoslané doklady uzávierky pošty"},
    // 12. Pages
    {G("{5BB55EE8-D756-4211-AF74-540D3CC4FD51}"), ocAlways, u"Prelomiť uzamknutie stránky"},
    // 13. Automation server
    {G("{E68E3BA1-6E40-4851-81F4-F006B7890B59}"), ocAlways, u"Ovládanie automatizačného servera"},
    {G("{40DEA014-4B90-43E7-AE82-0197BA27FB5C}"), ocAlways, u"Zaradiť do fronty"},
    {G("{64872018-761E-45CB-BCD5-0A8421CDC5AB}"), ocAlways, u"Naplánovať úlohu"},
    // 14. Warehouse positions
    {G("{AAE3CA89-DF59-48B9-B806-37CA0C65E2EE}"), ocAlways, u"Vyskladniť z pozícií určených pre nepodarky a rozbitý tovar"},
    // 15. Vehicles
    {G("{1D8F31A5-7748-4162-AFC2-DC1FFEEB90AD}"), ocAlways, u"Prepočítať stav TM a nádrže"},
    // 16. Purchase demands
    {G("{BF3F1221-DFC9-4CCC-9E94-39B9541134AE}"), ocAlways, u"Zobrazovať a editovať Oslovených dodávateľov"},
    {G("{C7AC4A25-8023-493F-AFEA-523BE2B6699C}"), ocAlways, u"Vybrať neschváleného dodávateľa"},
    {G("{E5FE3ACB-623C-4841-A8C6-CD451432D548}"), ocAlways, u"Uzavrieť a zrušiť uzavretie"},
    // 17. Capacity planning
    {G("{958245E9-878C-4A6C-B196-63B2226CCC0D}"), ocAlways, u"Vypočítať plán"},
    {G("{0897F183-996F-4C5E-BD13-AF72051A30F3}"), ocAlways, u"Vytvárať a rušiť globálne definície kapacitného plánu"},
    {G("{EB5C70D2-CA77-4C13-8D88-278D8B18B5B9}"), ocAlways, u"Vytvárať hlavnú variantu"},
    {G("{008A270B-31C0-4C83-A170-651F3B26F0A7}"), ocAlways, u"Odomykať varianty iných užívateľov"},
    // 18. Service
    {G("{912B7F39-01F4-433E-8D8C-BCD04D04AA6C}"), ocAlways, u"Vytvárať nové montážne listy"},
    {G("{773DCF01-3404-449C-80DB-F44AB4A78133}"), ocAlways, u"Pracovať so zálohami"},
    {G("{B67CF13F-BBA7-483C-A9EA-6C9B5F387F6F}"), ocAlways, u"Uzavrieť servisný list"},
    {G("{38D1409E-9846-4C85-BEE7-A40776D40F47}"), ocAlways, u"Zrušiť uzavretie serv.listu"},
    {G("{9EAB306B-DF07-4DB0-83A6-E28E1C017C8B}"), ocAlways, u"Fakturovať servisný list"},
    {G("{67D42401-98A4-450B-BDCF-55CD045B9D17}"), ocAlways, u"Povoliť zmeny v ukončenom servisnom liste"},
    {G("{BB3404D0-44DE-4E7C-A6B6-5A20C66C45F9}"), ocAlways, u"Povoliť vydávať predmet späť klientovi"},
    {G("{8DF752A7-76A2-4B7E-9F5C-562D39682F22}"), ocAlways, u"Zobraziť výnosovo-nákladovú bilanciu servisného listu"},
    {G("{089A8A88-B4E6-4B96-8749-035DBDBC5AF7}"), ocAlways, u"Povoliť zmenu dátumu konca záruky pri uzavretí serv.listu."},
    {G("{F5726773-1B24-4630-904D-8687A01479AF}"), ocAlways, u"Povoliť opravu ukončeného montážneho listu"},
    {G("{41960D12-67F3-4530-9B32-6607BF0F1A0D}"), ocAlways, u"Výdaj materiálu"},
    {G("{0FE5E7AD-95C2-4A06-885A-F599165F2FAA}"), ocAlways, u"Výdaj kooperácií"},
    {G("{6F04E3E7-94E4-4E47-8A24-4CD6376ADD38}"), ocAlways, u"Povoliť zadanie riadkov s odkazom na nepersonálne roly (zariadenia)"},
    {G("{20ED261D-DF43-4768-833C-D4B8DB1D9F35}"), ocAlways, u"Povoliť zadanie textových neskladových riadkov"},
    {G("{77D9E0EE-17AD-4A1C-9D28-7FF044A91408}"), ocAlways, u"Povoliť mazanie dokladov na výdaj materiálu a vratiek"},
    {G("{675F8834-392C-49F8-AD3D-C70FB5DCFF2C}"), ocAlways, u"Povoliť vracať zvyšný materiál (vystavovať vratky späť do skladu)"},
    {G("{8ECB0CE6-043B-426B-A1BE-DAB15D393E72}"), ocAlways, u"Zobrazovať nákladovú (skladovú) cenu materiálu"},
    {G("{D072E5E2-CF79-455A-A1BC-2338F726679B}"), ocAlways, u"Zobrazovať bilanciu pridanej hodnoty (odporúča sa len pre vedenie)"},
    {G("{52B5761B-2403-49C3-A942-029DE86B5687}"), ocAlways, u"Umožniť editáciu príznaku prefakturácie"},
    {G("{79B588FB-2833-4A62-89C3-0D08AA4C413B}"), ocAlways, u"Vždy editovať príznak prefakturácie v riadkoch (odporúča sa len pre vedenie)"},
    {G("{27DA59DD-C142-48A8-9DF8-AF2419C5F675}"), ocAlways, u"Vyskladniť"},
    {G("{5A364A98-A3EF-475A-881F-76850FB2EE8C}"), ocAlways, u"Objednať"},
    {G("{8A3D6453-46FB-4E72-BFAD-F9FA9F660DD5}"), ocAlways, u"Prijať na sklad"},
    // 19. Staff synchronisation
    {G("{15AE9EA6-4AED-4F6B-9332-0F8349613BF1}"), ocAlways, u"Synchronizovať pracovníkov"},
};

// The table: packed GUID (upper case) -> name. Exists between the unit's
// initialisation and finalisation.
std::unordered_map<String, String>* gOperations = nullptr;

// Storing, erasing and looking up all build their key here. The map compares keys exactly, so a
// key made any other way, for instance packed but not upper-cased, could miss an entry that
// exists.
String KeyOf(const TGUID& operation) { return rtl::UpperCase(ZRLGuid::Pack(operation)); }

// Guards a chain of interface calls: a nil link becomes an interface cast error at the place where
// it is found. The result is a borrowed pointer that holds no reference, so the IPtr passed in
// must outlive its use. A temporary argument lasts to the end of the full expression, which is
// enough for Need(x())->y() but not for keeping the pointer in a variable.
template <class T>
T* Need(const IPtr<T>& p) {
  // Nil is turned into an exception here so that callers can dereference the result without a test
  // of their own.
  if (!p) ThrowIntfCastError();
  return p.get();
}

// Walks from the context through the central cache and the security definition manager to the
// point. It does not return nil: a missing context fails the assertion, a missing service raises
// the cast error from Need, and an unknown point raises the not-found error of ZtGetSecurityPoint.
// Callers may therefore use the result at once.
IPtr<IZtSecurityPoint> PointOf(IZtContext* context, StringView pointId) {
  // The assertion has to come first, because the next line already calls a method on the context.
  ZT_ASSERT(context);
  IPtr<IZtCentralCache> central = context->GetCentralCache();
  // Need checks the central cache before it is used; the manager it returns is checked in the same
  // way on the next line. The two local IPtr variables keep both objects referenced until the
  // point has been fetched.
  IPtr<IZtSecurityDefinitionManager> definitions = Need(central)->GetSecurityDefinitionManager();
  // The text is turned into a GUID here and packed again inside ZtGetSecurityPoint. The manager is
  // thus asked with the form that ZRLGuid::Pack produces, and both routes to a point, by text and
  // by GUID, share one lookup and one not-found error.
  return ZtGetSecurityPoint(Need(definitions), ZRLGuid::UnpackEx(pointId));
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

void ZtStoreOperationName(const TGUID& operation, StringView name) {
  // Before InitializeOperations and after FinalizeOperations there is no table, and the call is
  // dropped without an error. A name offered too early is lost, not kept for later.
  if (!gOperations) return;
  // An empty name removes the entry, and the operation then reads as undefined again; removing an
  // operation that has no entry does nothing. Any other name adds the entry or replaces the one
  // already there, so the last call for a GUID wins.
  if (name.empty())
    gOperations->erase(KeyOf(operation));
  else
    (*gOperations)[KeyOf(operation)] = String(name);
}

// Gives a text in every case: the stored name, or SZtUndefinedOperation when the table does not
// exist, the GUID has no entry or the entry is empty. Callers cannot tell these cases apart by the
// result. The name is returned by value, so it stays usable after a later store or after
// FinalizeOperations.
String ZtLookupOperationName(const TGUID& operation) {
  if (gOperations) {
    // Uses find and not the subscript operator, which would insert an empty entry for each unknown
    // GUID that is asked for and so let a mere lookup change the table.
    auto it = gOperations->find(KeyOf(operation));
    // ZtStoreOperationName erases on an empty name and so stores no empty text; the test keeps the
    // promise of a non-empty answer from resting on that alone.
    if (it != gOperations->end() && !it->second.empty()) return it->second;
  }
  return SZtUndefinedOperation;
}

// Lists the GUIDs of the built-in rows in table order. It reads the constant table and not the
// map, so it works before InitializeOperations too. It ignores the conditions: on the K1 edition,
// for example, the rows marked ocNotK1 are still listed although registration gives them no name.
// Operations added from elsewhere through ZtStoreOperationName do not appear.
std::vector<TGUID> ZtAllOperationIds() {
  std::vector<TGUID> ids;
  // The row's condition is deliberately left untested here; an id in the result may therefore have
  // only SZtUndefinedOperation as its name.
  for (const TOperationRow& row : kOperationRows) ids.push_back(row.Operation);
  return ids;
}

// Stores the names of the rows that fit the given localisation and edition. The map must already
// exist, or each store is dropped. The table is not cleared first: a repeated call overwrites the
// names it stores, while a row it skips keeps the name an earlier call gave it. Taking both facts
// as parameters lets a caller register for a combination other than the current one.
void ZtRegisterOperations(CFxLocalization::TKind localization, bool k1Edition) {
  // Starts as false, so only a localisation named in the switch below can turn on the rows marked
  // ocCzechOrSwiss.
  bool czechOrSwiss = false;
  switch (localization) {
    // The Czech and Swiss cases share one body on purpose, because a single condition value covers
    // both.
    case CFxLocalization::lkCzech:
    case CFxLocalization::lkSwitzer:
      czechOrSwiss = true;
      break;
    // Slovak has nothing to set, yet it needs its own case; without it this known localisation
    // would fall into the default branch and fail the assertion.
    case CFxLocalization::lkSlovak:
      break;
    default:
      // A localisation without a case above is an assertion failure. Whoever adds one has to
      // decide here whether the rows marked ocCzechOrSwiss belong to it.
      ZT_ASSERT_MSG(false, CFxLocalization::UnknownLocalizationText());
  }
  // Each row passes two independent tests before it is stored. With the Slovak localisation on the
  // K1 edition, three rows are left out: the one marked ocCzechOrSwiss and the two marked ocNotK1.
  // With the Czech localisation on another edition, none is left out.
  for (const TOperationRow& row : kOperationRows) {
    if (row.Condition == ocCzechOrSwiss && !czechOrSwiss) continue;
    if (row.Condition == ocNotK1 && k1Edition) continue;
    // Goes through the public store function, so the built-in names follow the same key form and
    // the same replacement rule as names added from elsewhere.
    ZtStoreOperationName(row.Operation, row.Name);
  }
}

// Registers for the running installation. Localisation and edition are read at the moment of the
// call, so both must be settled before it; a later change reaches the table only through another
// call.
void ZtRegisterAllOperations() {
  ZtRegisterOperations(CFxLocalization::Current(), ZRLVeltoSystem::IsVELTOK1());
}

// Must run before the first store or lookup that is meant to find a name. Pair it with
// FinalizeOperations: the pointer is simply assigned, so a second call in a row would lose hold of
// the first map and of the names added to it.
void InitializeOperations() {
  // The map has to be in place before the registration on the next line, because
  // ZtStoreOperationName returns at once while the pointer is null and the table would stay empty.
  gOperations = new std::unordered_map<String, String>();
  ZtRegisterAllOperations();
}

// Ends the life of the table along with the names added at run time. InitializeOperations may
// build a new one afterwards, but that holds only the built-in names.
void FinalizeOperations() {
  delete gOperations;
  // The reset matters as much as the delete: stores and lookups test this pointer, so later ones
  // take their no-table branch and do not touch freed memory. It also makes a repeated call
  // harmless, since deleting a null pointer does nothing.
  gOperations = nullptr;
}

// ---------------------------------------------------------------------------
// Rights

IPtr<IZtSecurityPoint> ZtGetSecurityPoint(IZtSecurityDefinitionManager* definitions,
                                          const TGUID& point) {
  // The manager is borrowed for the call and must not be null. The function returns a point or
  // raises, so callers need no nil test.
  ZT_ASSERT(definitions);
  // The packed GUID is passed on exactly as ZRLGuid::Pack gives it; the upper-casing in KeyOf
  // belongs to the name table only.
  IPtr<IZtSecurityPoint> result = definitions->GetPoint(ZRLGuid::Pack(point));
  // The error code is part of the contract. ZtIsOperationAllowed compares it with
  // ZtSecurityPointNotFoundCode and reads a match as "nothing is protected here". Raising another
  // code would turn that answer into a refusal.
  if (!result)
    throw ZtHiddenError::Create<ZtHiddenError>(ZtSecurityPointNotFoundCode, SZtSecurityPointNotFound,
                                               esFatal);
  return result;
}

// Asks the point for the position it gives to the operation. ZtIsOperationAllowed reads the number
// so: below 0 the point does not protect the operation, 0 to 31 can be put to the security
// manager, 32 and above is refused. Errors from finding the point pass through to the caller,
// which depends on seeing the not-found code.
Integer ZtGetPointOperationIndex(IZtContext* context, StringView pointId, const TGUID& operation) {
  return PointOf(context, pointId)->GetOperationID(operation);
}

// Builds a readable text of the form group->point->operation. An operation without a stored name
// still gives a text, with SZtUndefinedOperation as its last part, whereas a point that cannot be
// found gives an empty string as a whole.
String ZtDescribeSecuredOperation(IZtContext* context, StringView pointId, const TGUID& operation) {
  try {
    // Held in a local variable so that the group name and the point name come from the same object
    // and the point is looked up only once.
    IPtr<IZtSecurityPoint> point = PointOf(context, pointId);
    const String group = point->Get_GroupName();
    const String name = point->Get_Name();
    return group + u"->" + name + u"->" + ZtLookupOperationName(operation);
  } catch (const Exception&) {
    // A description is only an addition to the decision, so a failure to build one becomes an
    // empty text and does not stop the caller. ZtIsOperationAllowed depends on this for an unknown
    // point, where it still has an answer to pass on.
    return String();
  }
}

// Decides in three stages: the point's definition gives the operation's index, the security
// manager judges the login for that index, and a system event script may then replace the answer.
// Some cases skip the second stage, but the script is called after a plain refusal as well as
// after a permission. Only a lost connection, or an exception raised outside the guarded blocks,
// leaves the function without an answer.
bool ZtIsOperationAllowed(IZtContext* context, StringView pointId, const TGUID& operation) {
  ZT_ASSERT(context);
  // Refusal is the starting value, so a path that sets nothing, such as an index of 32 or more,
  // ends as refused unless the script decides otherwise.
  bool answer = false;
  // Declared outside the try block because the second stage needs the index after the first block
  // has closed.
  Integer index = -1;
  // Becomes true only for an index from 0 to 31. An index of -1 allows the operation without
  // asking the manager, 5 asks the manager, and 32 leaves both this flag and the answer false.
  bool askManager = false;
  try {
    // This call can raise for a missing service as well as for an unknown point; the handlers
    // below give these cases different answers.
    index = ZtGetPointOperationIndex(context, pointId, operation);
    if (index < 0)
      answer = true;  // the point does not protect this operation
    else
      askManager = index < 32;  // beyond the mask: refused
  } catch (const ETCPDisconnected&) {
    // A lost connection says nothing about rights, so it goes to the caller unchanged. Treated as
    // an answer, it would look like a refusal and the script would still be called. This handler
    // must stay ahead of the more general ones, because the first matching handler is taken.
    throw;
  } catch (const ZtError& e) {
    // An unknown point counts like an operation the point does not protect: allowed, subject to
    // the script. Any other error code refuses. The flag askManager is still false here, so the
    // manager is not asked in either case.
    answer = e.ErrorCode() == ZtSecurityPointNotFoundCode;
  } catch (const Exception&) {
    // Any other failure in finding the point or the index is a refusal, but it does not end the
    // function; the script below still receives it and may change it.
    answer = false;
  }
  // This stage has its own try block because errors mean something else here. There is no handler
  // for the not-found code, so an error from the manager cannot become a permission the way it can
  // in the first stage.
  if (askManager) {
    try {
      // The rights are checked for the login held by the company cache of this context, so the
      // answer depends on the context passed in and not only on the point and the operation.
      const String login = Need(context->GetCompanyCache())->GetLoginID();
      IPtr<IZtSecurityManager> manager = Need(context->GetCentralCache())->GetSecurityManager();
      // The manager receives the operation as the value ZtBitForIndex makes from its index, not as
      // a GUID. The test on askManager guarantees an index from 0 to 31 for that call. The
      // manager's reply replaces the starting refusal.
      answer = Need(manager)->PointAccessCheck(login, pointId, Integer(ZtBitForIndex(index)));
    } catch (const ETCPDisconnected&) {
      // Handled as in the first stage: the caller learns of the lost connection and the script is
      // not called.
      throw;
    } catch (const Exception&) {
      // A check that could not be completed counts as refused. The assignment inside the try block
      // may not have been reached, and this line states the outcome openly.
      answer = false;
    }
  }
  // Built after the decision and for the script only; it has no influence on the answer. It looks
  // the point up once more, and for an unknown point the script gets an empty text.
  const String text = ZtDescribeSecuredOperation(context, pointId, operation);
  // The order of the three elements is the contract with the script: the packed operation, the
  // answer so far, the description. The answer travels inside the array so that the script can
  // replace it there, and the code below reads it back from that same second place.
  Variant args = VarArrayOf({Variant(ZRLGuid::Pack(operation)), Variant(answer), Variant(text)});
  // Runs for permissions and refusals alike. The call stands outside the try blocks, so an
  // exception that leaves it reaches the caller and is not turned into a refusal.
  ZtCallSystemEventScript(context, SZtCanBasePerformOperationHook, args);
  // The script has the last word; an answer it left unreadable refuses.
  try {
    // The second element is addressed from the array's lower bound: with a lower bound of 0 this
    // is index 1. If the hook leaves the element alone, the result is the answer worked out above.
    return VarArrayGet(args, VarArrayLowBound(args, 1) + 1).AsBoolean();
  } catch (const Exception&) {
    // Reached when the element cannot be read as a Boolean. The earlier answer is not used as a
    // fallback, so even an operation the manager allowed is refused in this case.
    return false;
  }
}

// A convenience form for callers that hold the point as a GUID. It packs the GUID and leaves
// everything else to the text form, so the rules for errors, the manager and the script exist in
// one place only.
bool ZtIsOperationAllowed(IZtContext* context, const TGUID& point, const TGUID& operation) {
  return ZtIsOperationAllowed(context, ZRLGuid::Pack(point), operation);
}

}  // namespace zt
