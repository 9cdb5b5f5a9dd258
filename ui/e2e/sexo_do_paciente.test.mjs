// End-to-end: a patient's ratings use her own sex. The card, in the reader,
// has a man's weighing as its newest; the section opens on it and the
// header's sex stays as it was. After Roberto (set "Masculino" by hand),
// Rosa, whose history holds no weighing, has no sex: her waist/hip of 0,88
// says the cut-off depends on it, until the clinician sets it. Beatriz, a
// returning woman, takes the sex of her own stored weighing (0,88 against
// the women's 0,85); Marta, another, opening Bioimpedância on the card's
// man (the screen doubts it for her: another sex than hers) stays
// "Feminino". The order of the two answers (her history and the identity
// check of the man picked for her) is forced both ways: he never turns her.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/sexo_do_paciente.test.mjs
import assert from "node:assert/strict";
import { appendFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { janelaComOCartao } from "./scale_card_window.mjs";
import { guardarCaptura, irParaSecao, preencher, preencherOAchado, textoDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const ROBERTO = "Roberto Alves";
const ROSA = "Rosa Teixeira";
const BEATRIZ = "Beatriz Lopes";
const MARTA = "Marta Dias";
const NOVA = "Nina Prado";

// The man of slot 3 weighed again, after every other weighing on the card.
const DO_HOMEM =
  '{0,16,~0,1,~1,1,~2,1,MO,"SC-330",DT,"04/05/2025",Ti,"10:00:00",Bt,0,GE,1,AG,29,Hm,172.0,AL,3,Wk,84.0,MI,28.4,FW,22.0,CS,00\r\n';
const acrescentarOHomem = (cartao) => appendFileSync(join(cartao, "TANITA", "GRAPHV1", "DATA", "DATA3.CSV"), DO_HOMEM);

const registro = (id, kind, measuredAt, metrics, extra = {}) => ({
  id,
  kind,
  measuredAt,
  note: null,
  source: null,
  metrics,
  details: [],
  ...extra,
});
// A woman's weighing of a year ago, as stored: `imc` lets the identity
// check tell her height.
const pesagemGuardada = (altura, peso, comImc) =>
  registro(
    "bioimpedancia-20250110T090000",
    "bioimpedance",
    "2025-01-10T09:00:00",
    [
      { key: "peso", label: "Peso", value: peso, unit: "kg" },
      ...(comImc ? [{ key: "imc", label: "IMC", value: peso / (altura / 100) ** 2, unit: "kg/m²" }] : []),
    ],
    { measurement: { id: 1, slot: 2, measuredAt: "2025-01-10T09:00:00", sex: "female", ageYears: 41, heightCm: altura, weightKg: peso } },
  );

function prepararPacientes(dados) {
  const escrever = (nome, records) => {
    const pasta = join(dados, "Pacientes", nome);
    mkdirSync(pasta, { recursive: true });
    writeFileSync(join(pasta, "historico-quorlane.json"), JSON.stringify({ version: 1, records }));
  };
  escrever(BEATRIZ, [pesagemGuardada(162, 70, false)]);
  escrever(MARTA, [pesagemGuardada(160, 62, true)]);
  // Rosa: tape and symptoms only.
  escrever(ROSA, [
    registro("fita-20260110T100000", "tape", "2026-01-10T10:00:00", [{ key: "fita_cintura", label: "Cintura", value: 86, unit: "cm" }]),
    registro("sintomas-20260110T101000", "symptoms", "2026-01-10T10:10:00", [
      { key: "sintoma_dor", label: "Dor nas pernas (0 a 10)", value: 5, unit: "" },
    ]),
  ]);
}

const sexo = (sessao) => sessao.executar('return document.querySelector(".sexo input:checked")?.value ?? null');
const aceito = (sessao) => sessao.executar('return document.querySelector(".conteudo").dataset.paciente');
const escolher = (sessao, inicio) =>
  sessao.clicarNaPagina(
    `[...document.querySelectorAll(".exames button")].find((b) => b.textContent.startsWith(${JSON.stringify(inicio)}))`,
  );

async function trocarONome(sessao, nome) {
  await preencher(sessao, ".paciente input", nome);
  await sessao.executar("document.activeElement.blur(); return true");
  assert.equal(await esperar(async () => (await aceito(sessao)) === nome), true, `${nome} não foi aceito`);
}

// The patient's suggestions closed (Esc in the field), for the picture.
async function fotografar(sessao, arquivo) {
  await sessao.executar('document.querySelector(".paciente input").focus(); return true');
  await sessao.teclar("Escape");
  await sessao.executar("document.activeElement.blur(); return true");
  await guardarCaptura(sessao, arquivo);
}

const campos = '[...document.querySelectorAll(".grade-campos input")]';
const campo = (rotulo) => `${campos}.find((i) => i.closest("label").textContent.startsWith(${JSON.stringify(rotulo)}))`;
async function cinturaEQuadril(sessao, cintura, quadril) {
  await preencherOAchado(sessao, campo("Cintura"), cintura);
  await preencherOAchado(sessao, campo("Quadril"), quadril);
}
const cinturaQuadril = (sessao) =>
  sessao.executar(
    `const l = [...document.querySelectorAll(".linha-laudo")].find((l) => l.textContent.startsWith("Cintura / quadril"));
     return l ? [l.querySelector(".valor").textContent, l.querySelector(".nota-linha")?.textContent ?? null] : null`,
  );
const esperarNota = (sessao, nota) =>
  esperar(async () => {
    const l = await cinturaQuadril(sessao);
    return l?.[1] === nota ? l : null;
  });
const SEM_CORTE = "o corte depende do sexo: escolha Feminino ou Masculino no topo · OMS";
const DAS_MULHERES = "corte de 0,85 para mulheres · acima do corte, sugere distribuição central de gordura · OMS";

describe("o histórico responde logo", () => {
  const janela = janelaComOCartao(prepararPacientes, [], acrescentarOHomem);

  test("o cartão abre no homem sem mudar o sexo; Rosa, sem pesagem, depois de um homem, fica sem sexo e a fita diz", async () => {
    const { sessao } = janela;
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "05/04/2025 10:00conferir84 kg");
    assert.equal(await sexo(sessao), "female");

    await trocarONome(sessao, ROBERTO);
    await sessao.clicarNaPagina('document.querySelector(".sexo input[value=male]")');
    assert.equal(await esperar(async () => (await sexo(sessao)) === "male"), true);

    await irParaSecao(sessao, "Histórico");
    await trocarONome(sessao, ROSA);
    assert.equal(await esperar(async () => (await sexo(sessao)) === null), true, "o sexo do Roberto ficou para a Rosa");
    await irParaSecao(sessao, "Fita métrica");
    await cinturaEQuadril(sessao, "88", "100");
    assert.deepEqual(await esperarNota(sessao, SEM_CORTE), ["0,88", SEM_CORTE]);
    // Her history answered long since, and holds no sex.
    assert.equal(await sexo(sessao), null);
    await fotografar(sessao, "sexo-desconhecido-na-fita.png");
    // The clinician's choice is what rates her.
    await sessao.clicarNaPagina('document.querySelector(".sexo input[value=female]")');
    assert.deepEqual(await esperarNota(sessao, DAS_MULHERES), ["0,88", DAS_MULHERES]);
  });

  test("a paciente que volta tem o sexo da pesagem dela; a Marta, na Bioimpedância aberta no homem, continua Feminino", async () => {
    const { sessao } = janela;
    await sessao.clicarNaPagina('document.querySelector(".sexo input[value=male]")');
    await cinturaEQuadril(sessao, "", "");
    await trocarONome(sessao, BEATRIZ);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true, "o sexo não seguiu o histórico dela");
    await cinturaEQuadril(sessao, "88", "100");
    assert.deepEqual(await esperarNota(sessao, DAS_MULHERES), ["0,88", DAS_MULHERES]);
    await fotografar(sessao, "sexo-da-paciente-na-fita.png");

    await cinturaEQuadril(sessao, "", "");
    await trocarONome(sessao, MARTA);
    assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
    await irParaSecao(sessao, "Bioimpedância");
    await sessao.esperarElemento(".tanita .laudo h1", 15000);
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "05/04/2025 10:00conferir84 kg");
    // Another sex than her stored weighing's: doubted before any height;
    // and it was on the screen for Roberto.
    const duvida = await esperar(() => textoDe(sessao, ".laudo-area > p.avisos"));
    assert.equal(
      duvida,
      "Confira o paciente: a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 10/01/2025); " +
        `esta pesagem já estava na tela para ${ROBERTO}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
    );
    assert.equal(await sexo(sessao), "female");
    await fotografar(sessao, "sexo-marta-na-bioimpedancia.png");
    // Picked by the clinician, the weighing the check doubts for her still
    // leaves her sex alone.
    await escolher(sessao, "10/01/2025 00:00");
    assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "10/01/2025 00:00conferir84,6 kg");
    assert.match(await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")), /^Confira o paciente: a pesagem é de sexo masculino/);
    assert.equal(await sexo(sessao), "female");
  });

  test("uma paciente nova depois da Marta fica sem sexo, e a escolha da clínica vale", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "IMC");
    // Marta's pick is work done for her: "Limpar tudo" starts Nina afresh.
    await preencher(sessao, ".paciente input", NOVA);
    await sessao.executar("document.activeElement.blur(); return true");
    await sessao.clicarNaPagina(
      '[...document.querySelectorAll(".troca-de-paciente button")].find((b) => b.textContent === "Limpar tudo")',
    );
    assert.equal(await esperar(async () => (await aceito(sessao)) === NOVA), true);
    assert.equal(await sexo(sessao), null);
    // She has no weighing: IMC starts empty, and computes from what is typed.
    const imc = '[...document.querySelectorAll(".conteudo .campo input")]';
    assert.deepEqual(await sessao.executar(`return ${imc}.map((i) => i.value)`), ["", ""]);
    await preencherOAchado(sessao, `${imc}[0]`, "70");
    await preencherOAchado(sessao, `${imc}[1]`, "170");
    const formulas = () =>
      sessao.executar(
        `const l = [...document.querySelectorAll(".linha-laudo")].find((l) => l.textContent.startsWith("Outras fórmulas"));
         return l ? [l.querySelector(".valor").textContent, l.querySelector(".nota-linha")?.textContent ?? null] : null`,
      );
    assert.deepEqual(await esperar(formulas), ["—", "Devine e Robinson dependem do sexo: escolha Feminino ou Masculino no topo"]);
    await sessao.clicarNaPagina('document.querySelector(".sexo input[value=male]")');
    assert.deepEqual(
      await esperar(async () => ((await formulas())?.[0] !== "—" ? formulas() : null)),
      ["65,9 kg", "Devine · Robinson 65,2 kg"],
    );
    assert.equal(await textoDe(sessao, ".troca-de-paciente p"), null);
  });
});

// Whoever answers last, the card's man picked for Beatriz (the card flags
// him, and he is of another sex than her stored weighing) never makes her
// "Masculino": her history is held 3 s while he is picked, or the identity
// check of the pick is held 3 s after her history has set her sex.
for (const [segurada, quando] of [
  ["ler_historico", "o histórico responde depois da pesagem escolhida"],
  ["conferir_pesagem", "a pesagem escolhida é conferida depois do histórico"],
]) {
  describe(quando, () => {
    const janela = janelaComOCartao(prepararPacientes, [`--segurar-resposta=${segurada}:3000`, "--registrar-comandos"]);

    test("o homem do cartão escolhido para ela não a torna Masculino", async () => {
      const { sessao, registro: comandos } = janela;
      await sessao.esperarElemento(".tanita .laudo h1", 20000);
      assert.equal(await esperar(() => textoDe(sessao, ".exames button.ativa")), "20/03/2025 09:3078,4 kg");
      const pedidos = () => (readFileSync(comandos, "utf8").match(/comando \{"nome":"ler_historico"/g) ?? []).length;
      const antes = pedidos();
      await trocarONome(sessao, BEATRIZ);
      assert.equal(await esperar(() => pedidos() > antes), true);
      if (segurada === "conferir_pesagem") {
        // Her history answers at once: her own weighing's sex.
        assert.equal(await esperar(async () => (await sexo(sessao)) === "female"), true);
      }
      // The card's man picked for her (nothing in her history tells her height).
      await escolher(sessao, "10/01/2025 00:00");
      // Anything asked now is held as long, so once it answers every answer
      // asked before it has reached the page.
      assert.equal((await sessao.invocar(segurada, { nome: BEATRIZ })).ok, true);
      assert.equal(await esperar(async () => (await sexo(sessao)) === "female", 10000), true);
      assert.match(await esperar(() => textoDe(sessao, ".laudo-area > p.avisos")), /^Confira o paciente: a pesagem é de sexo masculino/);
      assert.equal(await sexo(sessao), "female");
    });
  });
}
