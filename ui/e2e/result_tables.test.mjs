// End-to-end: the result tables at every width the layout supports, in the
// real window: at the default 1280 px, at 1050 px and between them, every
// column of the ultrasound and DEXA tables shows inside its panel with no
// sideways scroll, and no section of a filled-in patient scrolls sideways.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/result_tables.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { guardarCaptura, irParaSecao, janelaParaOsTestes, preencher } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Bia Souza";
const LARGURAS = [1280, 1201, 1200, 1101, 1100, 1050];

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (id, kind, measuredAt, metrics, details = []) => ({ id, kind, measuredAt, note: null, source: null, metrics, details });

// Two consultations with weighings, tape, blood with references and an
// ultrasound: the history, the report and the blood sections all have
// tables to show.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, PACIENTE), { recursive: true });
  const registros = [];
  for (const [i, dia] of ["2026-03-10", "2025-09-15"].entries()) {
    registros.push(
      registro(`bio-${dia}`, "bioimpedance", `${dia}T10:00:00`, [
        metrica("peso", "Peso", 72.4 - i, "kg"),
        metrica("gordura", "Gordura corporal", 31.2 - i, "%"),
      ]),
      registro(`fita-${dia}`, "tape", `${dia}T10:10:00`, [metrica("cintura", "Cintura", 84 - i, "cm")]),
      registro(
        `sangue-${dia}`,
        "blood",
        `${dia}T08:00:00`,
        [metrica("sangue_ferritina", "Ferritina", 18 + 14 * i, "ng/mL"), metrica("sangue_hemoglobina", "Hemoglobina", 12.1, "g/dL")],
        [
          { label: "Ferritina (referência)", value: "15 a 150 ng/mL" },
          { label: "Hemoglobina (referência)", value: "12,0 a 15,5 g/dL" },
        ],
      ),
    );
  }
  writeFileSync(join(pacientes, PACIENTE, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

// For each table of the content area: how far it goes past the inner edge
// of its panel (or result block), in pixels; and the elements that scroll
// sideways.
const medirTabelas = (sessao) =>
  sessao.executar(
    `const conteudo = document.querySelector(".conteudo");
     const tabelas = [...conteudo.querySelectorAll("table")].filter((t) => t.getClientRects().length).map((t) => {
       const caixa = t.parentElement.closest(".painel, .resultado, .laudo") ?? conteudo;
       const r = caixa.getBoundingClientRect();
       const estilo = getComputedStyle(caixa);
       const limite = r.right - parseFloat(estilo.paddingRight) - parseFloat(estilo.borderRightWidth);
       const colunas = [...t.querySelectorAll("thead th")].map((th) => th.textContent);
       const ultima = [...t.querySelectorAll("tr")].map((tr) => tr.lastElementChild?.getBoundingClientRect().right ?? 0);
       return { classe: t.className, colunas, passa: Math.max(t.getBoundingClientRect().right, ...ultima) - limite };
     });
     const rolam = [conteudo, ...conteudo.querySelectorAll("*")]
       .filter((e) => e.scrollWidth > e.clientWidth + 1 && /auto|scroll/.test(getComputedStyle(e).overflowX))
       .map((e) => e.tagName.toLowerCase() + "." + e.className);
     return { tabelas, rolam, largura: innerWidth };`,
  );

function semSobra(medida, onde) {
  assert.deepEqual(medida.rolam, [], `${onde}: rola de lado`);
  for (const t of medida.tabelas)
    assert.ok(t.passa <= 0.5, `${onde}: a tabela ${t.classe} (${t.colunas.join(", ")}) passa ${t.passa} px do painel`);
}

async function largura(sessao, px) {
  await sessao.pedir("POST", "/window/rect", { width: px, height: 860 });
  assert.equal(await esperar(async () => (await sessao.executar("return innerWidth")) === px || null, 5000), true);
  await sessao.esperarPintura();
}

describe("as tabelas de resultado cabem em toda largura", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes, paciente: PACIENTE });

  test("ultrassom: a interpretação inteira, com a leitura de repetir a medida, sem rolar de lado", async () => {
    const { sessao } = janela;
    await largura(sessao, 1280);
    await irParaSecao(sessao, "Ultrassom");
    // The pretibial sides on either side of the cut-off, all six sites.
    const espessuras = ["12,5", "11,0", "20,0", "19,0", "9,0", "7,0"];
    for (const [i, valor] of espessuras.entries())
      await preencher(sessao, `.sitios tbody tr:nth-child(${Math.floor(i / 2) + 1}) td:nth-child(${(i % 2) + 2}) input`, valor);
    const tabelas = await esperar(async () => {
      const m = await medirTabelas(sessao);
      return m.tabelas.filter((t) => t.classe === "segmentos").length === 2 ? m : null;
    });
    assert.deepEqual(
      tabelas.tabelas.map((t) => t.colunas),
      [
        ["Sítio", "Direita", "Esquerda", "Corte"],
        ["Sítio", "Lado", "Espessura", "Corte", "Resultado", "Entre os grupos"],
        ["Assimetria", "Diferença entre os lados", "Leitura"],
      ],
    );
    for (const px of LARGURAS) {
      await largura(sessao, px);
      semSobra(await medirTabelas(sessao), `ultrassom a ${px} px`);
      // The reading that asks to measure again is on screen, not cut.
      const leitura = await sessao.executar(
        `const td = [...document.querySelectorAll(".segmentos td")].find((c) => c.textContent.startsWith("Um lado acima do corte"));
         const r = td.getBoundingClientRect(), p = td.closest(".painel").getBoundingClientRect();
         return [td.textContent, r.left >= p.left && r.right <= p.right, r.right <= innerWidth];`,
      );
      assert.deepEqual(leitura, ["Um lado acima do corte e o outro abaixo: repetir a medida antes de concluir.", true, true], `${px} px`);
      // Every thickness typed is read whole in its field.
      const cortados = await sessao.executar(
        `return [...document.querySelectorAll(".sitios input")].filter((i) => i.scrollWidth > i.clientWidth).map((i) => i.value);`,
      );
      assert.deepEqual(cortados, [], `${px} px: campos que escondem parte do número`);
      if (px === 1280 || px === 1050) {
        await sessao.executar('document.querySelector(".conteudo").scrollTop = 0; return true');
        await guardarCaptura(sessao, `tabelas-ultrassom-${px}.png`);
        await sessao.executar(
          'document.querySelector(".segmentos:last-of-type").scrollIntoView({ block: "end" }); return true',
        );
        await guardarCaptura(sessao, `tabelas-ultrassom-${px}-leitura.png`);
      }
    }
  });

  test("DEXA: as sete colunas, Sens / Esp e Fonte inteiras, sem barra sobre as referências", async () => {
    const { sessao } = janela;
    await largura(sessao, 1280);
    await irParaSecao(sessao, "DEXA");
    const campos = ["24", "30000", "14000", "4000", "11000", "2000", "6000"];
    for (const [i, valor] of campos.entries())
      await preencher(sessao, `.dexa .formulario label.campo:nth-of-type(${i + 3}) input`, valor);
    const tabelas = await esperar(async () => {
      const m = await medirTabelas(sessao);
      return m.tabelas.some((t) => t.classe === "indices") ? m : null;
    }, 10000);
    assert.deepEqual(tabelas.tabelas.find((t) => t.classe === "indices").colunas, [
      "Índice",
      "Valor",
      "Corte",
      "Resultado",
      "Entre os grupos",
      "Sens / Esp",
      "Fonte",
    ]);
    for (const px of LARGURAS) {
      await largura(sessao, px);
      const m = await medirTabelas(sessao);
      semSobra(m, `DEXA a ${px} px`);
      // Each "Sens / Esp" pair on one line, each source whole.
      const celulas = await sessao.executar(
        `return [...document.querySelectorAll(".indices tbody tr")].map((tr) => {
           const [sens, fonte] = [tr.cells[5], tr.cells[6]];
           const alto = (c) => Math.round(c.getBoundingClientRect().height);
           const linhas = (c) => { const r = document.createRange(); r.selectNodeContents(c); return new Set([...r.getClientRects()].map((x) => Math.round(x.top))).size; };
           return [sens.textContent, linhas(sens), fonte.textContent];
         });`,
      );
      for (const [sens, linhas, fonte] of celulas) {
        assert.match(sens, /^\d,\d\d \/ \d,\d\d$/);
        assert.equal(linhas, 1, `${px} px: ${sens} partido`);
        assert.match(fonte, /^(Zevo 2022|Zerezer 2015)$/);
      }
      // Nothing in the result scrolls, so no scrollbar lies over the last
      // reference line.
      assert.equal(
        await sessao.executar(
          'const r = document.querySelector(".dexa .resultado"); return r.scrollWidth <= r.clientWidth && getComputedStyle(r).overflowX === "visible";',
        ),
        true,
      );
      if (px === 1280 || px === 1050) {
        await sessao.executar('document.querySelector(".conteudo").scrollTop = 0; return true');
        await guardarCaptura(sessao, `tabelas-dexa-${px}.png`);
        await sessao.executar('document.querySelector(".dexa .referencias").scrollIntoView({ block: "end" }); return true');
        await guardarCaptura(sessao, `tabelas-dexa-${px}-referencias.png`);
      }
    }
  });

  test("nenhuma seção do paciente rola de lado, a 1280 e a 1050 px", async () => {
    const { sessao } = janela;
    const secoes = await sessao.executar(
      'return [...document.querySelectorAll(".secoes > button .rotulo-da-secao")].map((s) => s.textContent)',
    );
    assert.equal(secoes.length, 17);
    for (const px of [1280, 1050]) {
      await largura(sessao, px);
      for (const secao of secoes) {
        await irParaSecao(sessao, secao);
        // The answers of the section's commands settle before measuring.
        await new Promise((r) => setTimeout(r, 800));
        semSobra(await medirTabelas(sessao), `${secao} a ${px} px`);
      }
    }
    await largura(sessao, 1280);
  });
});
