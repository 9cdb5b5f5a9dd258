import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";

import { telaTemDadosPreenchidos } from "../../contexts/ProvedorDeGravacao";
import type { ReportHeader } from "../../bridge/types";
import { adiada, instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { SecaoDeLaudo, SEM_CONSULTA } from "./SecaoDeLaudo";
import type { Consulta, MetricaDaConsulta } from "./types";

const assentar = () => act(async () => {});
const vazio: ReportHeader = { clinician: "", credential: "", clinic: "", address: "", contact: "", logoPath: null };

const metrica = (key: string, label: string, unit: string, value: number, anterior?: Partial<MetricaDaConsulta>) => ({
  key,
  label,
  unit,
  value,
  previous: null,
  previousAt: null,
  previousDays: null,
  change: null,
  ...anterior,
});

const registro = (id: string, kind: string, measuredAt: string, resto: object = {}) => ({
  id,
  kind,
  measuredAt,
  source: null,
  note: null,
  metrics: [],
  details: [],
  ...resto,
});

// The latest day has a weighing against one 400 days old; the day before
// only symptom scores.
function consultas(plano: string | null): Consulta[] {
  return [
    {
      date: "2025-03-20",
      plan: plano,
      records: [
        registro("bio", "bioimpedance", "2025-03-20T15:00:00", { source: "InBody 270" }),
        registro("sint", "symptoms", "2025-03-20T10:00:00", { note: "Dor melhor com a meia" }),
      ],
      metrics: [
        metrica("peso", "Peso", "kg", 78.46, {
          previous: 79.96,
          previousAt: "2024-02-14T09:00:00",
          previousDays: 400,
          change: -1.5,
        }),
        metrica("gordura", "Gordura", "%", 38, { previous: 0, previousAt: "2025-02-10T09:00:00", previousDays: 38, change: 38 }),
        metrica("sintoma_dor", "Dor", "", 4, { previous: 7, previousAt: "2025-02-10T11:00:00", previousDays: 38, change: -3 }),
      ],
    },
    {
      date: "2025-02-10",
      plan: "Drenagem semanal.",
      records: [registro("s2", "symptoms", "2025-02-10T11:00:00")],
      metrics: [metrica("sintoma_dor", "Dor", "", 7)],
    },
  ];
}

// The fixtures' latest consultation is today's, unless a test says otherwise.
afterEach(() => {
  vi.useRealTimers();
});

function janela(extra: Record<string, Responder> = {}) {
  if (!vi.isFakeTimers()) {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 20, 10, 0, 0));
  }
  let plano: string | null = null;
  return instalarJanelaFalsa({
    consultas: () => consultas(plano),
    modelos_de_conduta: () => [{ name: "Compressão", text: "Meia 20-30 mmHg." }],
    definir_conduta: (a) => {
      plano = String(a.texto);
      return null;
    },
    evolucao_ate: () => [],
    sangue_do_laudo: () => null,
    conferir_laudo: () => [],
    nota_do_laudo: () => null,
    ler_historico: () => ({ reference: "2025-03-20" }),
    comparar_consultas: () => null,
    mudancas_de_sintomas: (a) => (a.itens as number[][]).map(() => "melhora de 3 pontos"),
    "plugin:opener|reveal_item_in_dir": () => null,
    "plugin:clipboard-manager|write_text": () => null,
    ...extra,
  });
}

const texto = (css: string) => document.querySelector(css)?.textContent ?? null;
const campo = () => document.querySelector<HTMLTextAreaElement>(".conduta textarea")!;
const aba = (dia: string) =>
  [...document.querySelectorAll(".abas-medidas button")].find((b) => b.textContent === dia)!;
const guardar = () => screen.getByText("Guardar conduta") as HTMLButtonElement;

describe("seção do laudo", () => {
  test("um paciente sem nada guardado: só o texto do painel", async () => {
    instalarJanelaFalsa({ consultas: () => [] });
    render(<SecaoDeLaudo sexo={null} nome="Zé" cabecalho={vazio} />);
    await assentar();
    expect(texto(".painel .pendente")).toBe(SEM_CONSULTA);
    for (const css of ["button", ".abas-medidas", ".conduta", ".laudo"]) expect(document.querySelector(css)).toBeNull();
  });

  test("o laudo do dia mais recente: sintomas, medidas, exame antigo, conduta, origem", async () => {
    janela();
    render(<SecaoDeLaudo sexo={null} nome=" Ana " cabecalho={vazio} />);
    await assentar();
    expect([...document.querySelectorAll(".abas-medidas button")].map((b) => [b.textContent, b.className])).toEqual([
      ["20/03/2025", "ativa"],
      ["10/02/2025", ""],
    ]);
    expect([...document.querySelectorAll(".identificacao dd")].map((d) => d.textContent)).toEqual([
      "Ana",
      "20/03/2025",
      "Bioimpedância · Sintomas",
    ]);
    const linhas = (secao: string) =>
      [...document.querySelectorAll(".secao-laudo")]
        .find((s) => s.querySelector("h2")?.textContent === secao)!
        .querySelectorAll("tbody tr");
    expect([...linhas("Sintomas nas últimas 4 semanas (0 a 10)")].map((l) => l.textContent)).toEqual([
      "Dor47 10/02/2025melhora de 3 pontos",
    ]);
    expect([...linhas("Medidas")].map((l) => [...l.children].map((c) => c.textContent))).toEqual([
      ["Peso", "78,5 kg", "80,0 kg 14/02/2024 · exame antigo", "-1,5 kg (-1,9 %)"],
      ["Gordura", "38,0 %", "0,0 % 10/02/2025", "+38,0 %"],
    ]);
    expect(document.querySelector(".exame-antigo")?.getAttribute("title")).toBe(
      "Mais de um ano: a variação não é desde a última consulta.",
    );
    // The reference is the shown day itself: no comparison is asked for.
    expect(texto(".laudo")).not.toContain("Desde a consulta de referência");
    expect([...document.querySelectorAll(".laudo .lista-simples li")].map((l) => l.textContent)).toEqual([
      "Bioimpedância · 20/03/2025 15:00 · InBody 270",
      "Sintomas · 20/03/2025 10:00",
    ]);
    expect(texto(".laudo")).toContain("Observação · SintomasDor melhor com a meia");
    expect(texto(".conferido")).toBe("Laudo completo: nada pendente.");
  });

  test("um dia só de sintomas ainda mostra Medidas, com cabeçalho e sem linhas", async () => {
    janela();
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.click(aba("10/02/2025"));
    await assentar();
    const medidas = [...document.querySelectorAll(".secao-laudo")].find((s) => s.querySelector("h2")?.textContent === "Medidas")!;
    expect([...medidas.querySelectorAll("th")].map((t) => t.textContent)).toEqual(["Medida", "Resultado"]);
    expect(medidas.querySelectorAll("tbody tr")).toHaveLength(0);
  });

  test("conduta: modelo acrescentado, guardar só com mudança, outra aba troca o texto", async () => {
    const { chamadas } = janela();
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    expect(campo().value).toBe("");
    expect(guardar().disabled).toBe(true);
    fireEvent.change(campo(), { target: { value: "   " } });
    expect(guardar().disabled).toBe(false);
    fireEvent.click(screen.getByText("Compressão"));
    expect(campo().value).toBe("Meia 20-30 mmHg.");
    fireEvent.click(screen.getByText("Compressão"));
    expect(campo().value).toBe("Meia 20-30 mmHg. Meia 20-30 mmHg.");

    fireEvent.click(guardar());
    await assentar();
    expect(chamadas.find((c) => c.nome === "definir_conduta")?.argumentos).toEqual({
      nome: "Ana",
      data: "2025-03-20",
      texto: "Meia 20-30 mmHg. Meia 20-30 mmHg.",
    });
    // Stored and reloaded: the text stays and the button greys out, no notice.
    expect(chamadas.filter((c) => c.nome === "consultas")).toHaveLength(2);
    expect(campo().value).toBe("Meia 20-30 mmHg. Meia 20-30 mmHg.");
    expect(guardar().disabled).toBe(true);
    expect(document.querySelector(".conduta > .nota, .conduta > .avisos")).toBeNull();

    fireEvent.change(campo(), { target: { value: "não guardado" } });
    fireEvent.click(aba("10/02/2025"));
    expect(campo().value).toBe("Drenagem semanal.");
  });

  test("a conduta guardada não conta como digitada para a pergunta da troca de paciente", async () => {
    janela();
    render(
      <main className="conteudo">
        <SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />
      </main>,
    );
    await assentar();
    fireEvent.click(aba("10/02/2025"));
    expect(campo().value).toBe("Drenagem semanal.");
    expect(telaTemDadosPreenchidos()).toBe(false);
    fireEvent.change(campo(), { target: { value: "Drenagem semanal. " } });
    expect(telaTemDadosPreenchidos()).toBe(false);
    fireEvent.change(campo(), { target: { value: "Drenagem quinzenal." } });
    expect(telaTemDadosPreenchidos()).toBe(true);
  });

  test("o retorno da folha ao lado da conduta: visto, mudado, e nunca antes do dia da folha", async () => {
    // Today is 25/06/2025: the 3 months after 20/03 have passed.
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 5, 25, 10, 0, 0));
    let meses: number | null = 3;
    const { chamadas } = janela({
      ler_historico: () => ({ reference: null, followUpMonths: meses, records: [] }),
      ler_preferencias: () => ({ followUpMonths: 12 }),
      definir_retorno: (a) => {
        meses = a.meses as number | null;
        return { reference: null, followUpMonths: meses, records: [] };
      },
    });
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    const seletor = () => document.querySelector<HTMLSelectElement>(".retorno-da-folha select")!;
    const nota = () => texto(".retorno-da-folha .nota");
    expect([...seletor().options].map((o) => o.textContent)).toEqual([
      "como nas configurações (12 meses)",
      "3 meses",
      "6 meses",
      "12 meses",
      "sem lembrete",
    ]);
    expect(seletor().value).toBe("3");
    expect(nota()).toBe("Na folha da paciente: “Voltar em 25/09/2025 — 3 meses a partir de hoje.”");
    // The earlier day's tab counts from today too.
    fireEvent.click(aba("10/02/2025"));
    expect(nota()).toBe("Na folha da paciente: “Voltar em 25/09/2025 — 3 meses a partir de hoje.”");

    fireEvent.change(seletor(), { target: { value: "" } });
    await assentar();
    expect(chamadas.find((c) => c.nome === "definir_retorno")?.argumentos).toEqual({ nome: "Ana", meses: null });
    expect(screen.getByText("Intervalo de reavaliação guardado.")).toBeTruthy();
    expect(seletor().value).toBe("");
    expect(nota()).toBe("Na folha da paciente: “Voltar em 10/02/2026 — 12 meses a partir de hoje.”");
    fireEvent.change(seletor(), { target: { value: "0" } });
    await assentar();
    expect(nota()).toBe("A folha da paciente sai sem data de retorno.");
    vi.useRealTimers();
  });

  test("o retorno que a conduta diz vale sem outro combinado; combinado outro, a página diz e pergunta antes da folha", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 24, 10, 0, 0));
    let meses: number | null = null;
    const { chamadas } = janela({
      consultas: () =>
        consultas("Meia de compressão. Retorno em 3 meses.").map((c, i) =>
          i === 0 ? { ...c, planReturnMonths: 3, planReturn: { kind: "count", unit: "months", from: 3, to: 3, text: "3 meses" } } : c,
        ),
      ler_historico: () => ({ reference: null, followUpMonths: meses, records: [] }),
      ler_preferencias: () => ({ followUpMonths: 6 }),
      definir_retorno: (a) => {
        meses = a.meses as number | null;
        return { reference: null, followUpMonths: meses, records: [] };
      },
      salvar_orientacoes_pdf: () => "/p/Ana/Orientacoes 2025-03-20.pdf",
      "plugin:opener|reveal_item_in_dir": () => null,
    });
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    const seletor = () => document.querySelector<HTMLSelectElement>(".retorno-da-folha select")!;
    const nota = () => texto(".retorno-da-folha .nota");
    expect(seletor().options[0].textContent).toBe("como na conduta (3 meses)");
    expect(nota()).toBe("Na folha da paciente: “Voltar em 20/06/2025 — 3 meses a partir de hoje.”");
    expect(document.querySelector(".retorno-que-discorda")).toBeNull();
    const folha = () => screen.getByText("Folha da paciente");
    fireEvent.click(folha());
    await assentar();
    expect(document.querySelector("[role=alertdialog]")).toBeNull();
    expect(chamadas.filter((c) => c.nome === "salvar_orientacoes_pdf")).toHaveLength(1);

    fireEvent.change(seletor(), { target: { value: "6" } });
    await assentar();
    expect(nota()).toBe("Na folha da paciente: “Voltar em 20/09/2025 — 6 meses a partir de hoje.”");
    const discorda =
      "A conduta fala em retorno em 3 meses, mas o retorno combinado é de 6 meses, e a folha sai com 6 meses. " +
      "Mude o “Retorno combinado” ou a conduta para que digam o mesmo.";
    expect(texto(".retorno-que-discorda")).toBe(discorda);
    fireEvent.click(folha());
    await assentar();
    expect(texto("[role=alertdialog] h2")).toBe("Fazer a folha com outro retorno que o da conduta?");
    expect(texto("[role=alertdialog] p")).toBe(discorda);
    fireEvent.click(screen.getByText("Cancelar"));
    await assentar();
    expect(chamadas.filter((c) => c.nome === "salvar_orientacoes_pdf")).toHaveLength(1);
    fireEvent.click(folha());
    await assentar();
    fireEvent.click(screen.getByText("Fazer a folha assim"));
    await assentar();
    expect(chamadas.filter((c) => c.nome === "salvar_orientacoes_pdf")).toHaveLength(2);

    // No reminder set: the handout has no return at all, and says so.
    fireEvent.change(seletor(), { target: { value: "0" } });
    await assentar();
    expect(texto(".retorno-que-discorda")).toBe(
      "A conduta fala em retorno em 3 meses, mas o retorno combinado está sem lembrete, e a folha sai sem data de retorno. " +
        "Mude o “Retorno combinado” ou a conduta para que digam o mesmo.",
    );
    vi.useRealTimers();
  });

  test("um retorno que a conduta escreve e o app não lê: a página diz, e pergunta antes da folha", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 24, 10, 0, 0));
    const { chamadas } = janela({
      consultas: () =>
        consultas("Meia de compressão. Retorno após os exames.").map((c, i) =>
          i === 0
            ? { ...c, planReturn: { kind: "unread", unit: null, from: null, to: null, text: "Retorno após os exames" } }
            : c,
        ),
      ler_historico: () => ({ reference: null, followUpMonths: null, records: [] }),
      ler_preferencias: () => ({ followUpMonths: 6 }),
      salvar_orientacoes_pdf: () => "/p/Ana/Orientacoes 2025-03-20.pdf",
      "plugin:opener|reveal_item_in_dir": () => null,
    });
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    const seletor = () => document.querySelector<HTMLSelectElement>(".retorno-da-folha select")!;
    expect(seletor().options[0].textContent).toBe("como nas configurações (6 meses)");
    const naoLido =
      "O app não consegue ler o retorno que a conduta escreve (“Retorno após os exames”): a folha sai com 6 meses, " +
      "o retorno das configurações. Escolha o “Retorno combinado” ou escreva na conduta, por exemplo, “Retorno em 3 meses”.";
    expect(texto(".retorno-nao-lido")).toBe(naoLido);
    fireEvent.click(screen.getByText("Folha da paciente"));
    await assentar();
    expect(texto("[role=alertdialog] h2")).toBe("Fazer a folha sem ler o retorno da conduta?");
    expect(texto("[role=alertdialog] p")).toBe(naoLido);
    expect(texto("[role=alertdialog] p.nota")).toBe("Na folha da paciente: “Voltar em 20/09/2025 — 6 meses a partir de hoje.”");
    fireEvent.click(screen.getByText("Cancelar"));
    await assentar();
    expect(chamadas.filter((c) => c.nome === "salvar_orientacoes_pdf")).toHaveLength(0);
    fireEvent.click(screen.getByText("Folha da paciente"));
    await assentar();
    fireEvent.click(screen.getByText("Fazer a folha assim"));
    await assentar();
    expect(chamadas.filter((c) => c.nome === "salvar_orientacoes_pdf")).toHaveLength(1);
    vi.useRealTimers();
  });

  test("a conduta recusada aparece no bloco da conduta", async () => {
    janela({
      definir_conduta: () => {
        throw "informe a pasta de pacientes em Configurações e o nome do paciente";
      },
    });
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.change(campo(), { target: { value: "x" } });
    fireEvent.click(guardar());
    await assentar();
    expect(texto(".conduta .avisos")).toBe("informe a pasta de pacientes em Configurações e o nome do paciente");
  });

  test("os PDFs: o caminho do último escrito e a pasta mostrada; a recusa no painel", async () => {
    const { chamadas } = janela({
      salvar_laudo_pdf: () => "/p/Ana/Laudo 2025-03-20.pdf",
      salvar_orientacoes_pdf: () => "/p/Ana/Orientacoes 2025-03-20.pdf",
    });
    render(<SecaoDeLaudo sexo="female" nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.click(screen.getByText("Salvar PDF na pasta"));
    await assentar();
    expect(texto(".painel .nota")).toBe("Laudo salvo em /p/Ana/Laudo 2025-03-20.pdf");
    // The report rates her blood results by the sex chosen at the top.
    expect(chamadas.find((c) => c.nome === "salvar_laudo_pdf")?.argumentos).toEqual({ nome: "Ana", data: "2025-03-20", sexo: "female" });
    fireEvent.click(screen.getByText("Folha da paciente"));
    await assentar();
    expect(texto(".painel .nota")).toBe("Laudo salvo em /p/Ana/Orientacoes 2025-03-20.pdf");
    expect(chamadas.filter((c) => c.nome.startsWith("plugin:opener")).map((c) => c.argumentos)).toEqual([
      { paths: ["/p/Ana/Laudo 2025-03-20.pdf"] },
      { paths: ["/p/Ana/Orientacoes 2025-03-20.pdf"] },
    ]);

    janela({
      salvar_orientacoes_pdf: () => {
        throw "escreva a conduta ou combine o retorno antes de imprimir a folha";
      },
    });
    fireEvent.click(screen.getByText("Folha da paciente"));
    await assentar();
    expect(texto(".painel .avisos")).toBe("escreva a conduta ou combine o retorno antes de imprimir a folha");
  });

  test("o resumo vai para a área de transferência e o botão avisa por 2,5 s", async () => {
    vi.useFakeTimers();
    const { chamadas } = janela({ resumo_da_consulta: () => "Ana — consulta de 20/03/2025." });
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.click(screen.getByText("Copiar resumo para o prontuário"));
    await assentar();
    // Her sex not known is said as such: the summary then rates no result printed per sex.
    expect(chamadas.find((c) => c.nome === "resumo_da_consulta")?.argumentos).toEqual({ nome: "Ana", data: "2025-03-20", sexo: null });
    expect(chamadas.find((c) => c.nome === "plugin:clipboard-manager|write_text")?.argumentos).toEqual({
      text: "Ana — consulta de 20/03/2025.",
    });
    expect(screen.getByText("Resumo copiado")).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(2500));
    expect(screen.getByText("Copiar resumo para o prontuário")).toBeTruthy();
  });

  test("a resposta de consultas para um nome que já mudou é descartada", async () => {
    const respostas = new Map<string, ReturnType<typeof adiada>>();
    janela({
      consultas: (a) => {
        const d = adiada();
        respostas.set(String(a.nome), d);
        return d.promessa;
      },
    });
    const { rerender } = render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    rerender(<SecaoDeLaudo sexo={null} nome="Bia" cabecalho={vazio} />);
    await assentar();
    respostas.get("Bia")!.resolver([]);
    await assentar();
    respostas.get("Ana")!.resolver(consultas(null));
    await assentar();
    expect(document.querySelector(".laudo")).toBeNull();
    expect(texto(".painel .pendente")).toBe(SEM_CONSULTA);
  });
});

test("referência de outro dia, gráficos até três, sangue com a referência do laboratório e o Evorix", async () => {
  const ponto = (at: string, value: number) => ({ at, value });
  const serie = (key: string, n: number) => ({
    key,
    label: key,
    unit: "kg",
    points: Array.from({ length: n }, (_, i) => ponto(`2025-0${i + 1}-10T09:00:00`, 70 + i)),
  });
  const { chamadas } = janela({
    consultas: () => [
      {
        date: "2025-03-20",
        plan: null,
        records: [registro("e", "evorix", "2025-03-20T09:00:00", { details: [{ label: "Tipo", value: "2" }] })],
        metrics: [
          metrica("evorix_total", "Evorix (0 a 150)", "", 62, { previous: 80, previousAt: "2024-10-01T09:00:00", change: -18 }),
        ],
      },
    ],
    ler_historico: () => ({ reference: "2024-10-01" }),
    comparar_consultas: (a) => ({
      from: a.de,
      to: a.ate,
      days: -170,
      rows: [
        { key: "peso", label: "Peso", unit: "kg", from: 80, to: 78.5, change: -1.5, changePercent: -1.875 },
        { key: "imc", label: "IMC", unit: "kg/m²", from: null, to: 29.2, change: null, changePercent: null },
      ],
    }),
    evolucao_ate: () => [serie("um", 1), serie("a", 2), serie("b", 3), serie("c", 2), serie("d", 2)],
    sangue_do_laudo: () => ({
      measuredAt: "2025-01-05T08:00:00",
      metrics: [
        { key: "sangue_ferritina", label: "Ferritina", value: 42, unit: "ng/mL" },
        { key: "sangue_ldl", label: "LDL", value: 101, unit: "mg/dL" },
      ],
      details: [{ label: "Ferritina (referência)", value: "15 a 150" }],
    }),
    conferir_laudo: () => [
      { key: "f", label: "Sem peso", hint: "Pese antes.", severity: "missing" },
      { key: "r", label: "Sem foto", hint: "Tire uma foto.", severity: "advice" },
    ],
    nota_do_laudo: () => "Nota do laudo.",
  });
  render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={{ ...vazio, clinic: "Clínica" }} />);
  await assentar();
  await assentar();
  expect(chamadas.filter((c) => c.nome === "comparar_consultas").at(-1)?.argumentos).toEqual({
    nome: "Ana",
    de: "2024-10-01",
    ate: "2025-03-20",
  });
  const secoes = Object.fromEntries(
    [...document.querySelectorAll(".secao-laudo")].map((s) => [s.querySelector("h2")!.textContent, s]),
  );
  expect(Object.keys(secoes)).toEqual([
    "Evorix",
    "Medidas",
    "Desde a consulta de referência (01/10/2024, 170 dias)",
    "Evolução",
    "Avaliação clínica",
    "Exames de sangue (05/01/2025)",
    "Origem dos dados",
  ]);
  expect(secoes.Evorix.querySelector("p")!.textContent).toBe("62 de 150 — antes 80, em 01/10/2024.");
  expect(
    [...secoes["Desde a consulta de referência (01/10/2024, 170 dias)"].querySelectorAll("tbody tr")].map((l) => l.textContent),
  ).toEqual(["Peso80,0 kg78,5 kg-1,5 kg (-1,9 %)"]);
  expect([...secoes["Evolução"].querySelectorAll("figcaption")].map((f) => f.textContent)).toEqual(["a", "b", "c"]);
  expect([...secoes["Exames de sangue (05/01/2025)"].querySelectorAll("tbody tr")].map((l) => l.textContent)).toEqual([
    "Ferritina42 ng/mL15 a 150",
    "LDL101 mg/dL—",
  ]);
  expect([...document.querySelectorAll(".conferencia li")].map((l) => [l.className, l.textContent])).toEqual([
    ["falta", "Sem peso Pese antes."],
    ["recomenda", "Sem foto Tire uma foto."],
  ]);
  expect(document.querySelector(".conferido")).toBeNull();
  expect([...document.querySelectorAll(".laudo .nota-laudo")].map((p) => p.textContent)[0]).toBe("Nota do laudo.");
  expect(texto(".laudo .cabecalho-laudo strong")).toBe("Clínica");
});

describe("o laudo é sempre do nome digitado, e do que está guardado agora", () => {
  const SEM_CONDUTA = { key: "conduta", label: "Consulta sem conduta escrita", hint: "Escreva a conduta.", severity: "missing" };
  const NOTA_SEM_CONDUTA = "Este laudo não traz conduta.";

  test("guardar a conduta lê de novo a lista de antes de imprimir e a nota; os documentos esperam", async () => {
    let plano: string | null = null;
    let notaLenta: ReturnType<typeof adiada> | null = null;
    const { chamadas } = janela({
      consultas: () => consultas(plano),
      definir_conduta: (a) => {
        plano = String(a.texto);
        return null;
      },
      conferir_laudo: () => (plano ? [] : [SEM_CONDUTA]),
      nota_do_laudo: () => {
        if (!plano) return NOTA_SEM_CONDUTA;
        notaLenta = adiada();
        return notaLenta.promessa;
      },
    });
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    expect(texto(".conferencia li strong")).toBe("Consulta sem conduta escrita");
    expect(texto(".laudo .nota-laudo")).toBe(NOTA_SEM_CONDUTA);
    const imprimir = () => screen.getByText("Imprimir ou salvar PDF") as HTMLButtonElement;
    expect(imprimir().disabled).toBe(false);

    const conferidas = chamadas.filter((c) => c.nome === "conferir_laudo").length;
    fireEvent.change(campo(), { target: { value: "Meia 20-30 mmHg." } });
    fireEvent.click(guardar());
    await assentar();
    expect(chamadas.filter((c) => c.nome === "conferir_laudo")).toHaveLength(conferidas + 1);
    expect(texto(".conferido")).toBe("Laudo completo: nada pendente.");
    expect(texto(".laudo")).toContain("Conduta");
    // The note is still on its way: what would print is not one reading yet.
    for (const botao of ["Imprimir ou salvar PDF", "Salvar PDF na pasta", "Folha da paciente", "Copiar resumo para o prontuário"])
      expect((screen.getByText(botao) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => notaLenta!.resolver(null));
    expect(imprimir().disabled).toBe(false);
    expect(document.querySelectorAll(".laudo .nota-laudo")).toHaveLength(1); // only the footer
  });

  test("outro paciente: nada do laudo, da conduta, dos botões nem do PDF de antes; a falha dele sozinha", async () => {
    const ILEGIVEL = "/p/Paulo Quebrado/historico-quorlane.json está ilegível: linha 1";
    janela({
      consultas: (a) => {
        if (a.nome === "Paulo Quebrado") throw ILEGIVEL;
        if (a.nome === "Bia Nova") return [{ ...consultas(null)[0], plan: null }];
        return consultas("Meia da Ana.");
      },
      nota_do_laudo: (a) => (a.nome === "Paulo Quebrado" ? Promise.reject(ILEGIVEL) : "Nota da Ana."),
      conferir_laudo: (a) => (a.nome === "Paulo Quebrado" ? Promise.reject(ILEGIVEL) : [SEM_CONDUTA]),
      salvar_laudo_pdf: () => "/p/Ana/Laudo 2025-03-20.pdf",
    });
    const { rerender } = render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.click(screen.getByText("Salvar PDF na pasta"));
    await assentar();
    expect(campo().value).toBe("Meia da Ana.");
    expect(texto(".painel .nota")).toBe("Laudo salvo em /p/Ana/Laudo 2025-03-20.pdf");

    rerender(<SecaoDeLaudo sexo={null} nome="Paulo Quebrado" cabecalho={vazio} />);
    const nadaDaAna = () => {
      expect(document.querySelector(".laudo")).toBeNull();
      expect(document.querySelector(".conduta")).toBeNull();
      expect(document.querySelector(".conferencia")).toBeNull();
      expect(document.querySelectorAll("button")).toHaveLength(0);
      expect(document.body.textContent).not.toContain("Laudo salvo em");
    };
    nadaDaAna();
    await assentar();
    nadaDaAna();
    expect([...document.querySelectorAll(".avisos")].map((p) => p.textContent)).toEqual([ILEGIVEL]);

    // A patient with a consultation on the same day: his own (empty) plan,
    // not Ana's stored one; what is typed stays when the name is corrected.
    rerender(<SecaoDeLaudo sexo={null} nome="Bia Nova" cabecalho={vazio} />);
    await assentar();
    expect(campo().value).toBe("");
    expect(texto(".painel .avisos")).toBeNull();
    fireEvent.change(campo(), { target: { value: "Drenagem." } });
    rerender(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    expect(campo().value).toBe("Drenagem.");
  });
});

// Today is 27/03/2025, a week after the last visit, with nothing stored yet.
describe("a conduta de hoje é de hoje, e a de uma consulta anterior só muda depois de uma pergunta", () => {
  const HOJE = new Date(2025, 2, 27, 10, 0, 0);
  // The store answers as the program does: a plan of a day with no record
  // is listed as a consultation of its plan alone.
  function comCondutas(ultima: string | null) {
    const planos: Record<string, string> = { "2025-02-10": "Drenagem semanal." };
    if (ultima) planos["2025-03-20"] = ultima;
    const lista = () => {
      const base = consultas(planos["2025-03-20"] ?? null).map((c) => ({ ...c, plan: planos[c.date] ?? null }));
      const soConduta = Object.keys(planos)
        .filter((d) => !base.some((c) => c.date === d))
        .map((date) => ({ date, plan: planos[date], records: [], metrics: [] }));
      return [...soConduta, ...base].sort((a, b) => (a.date < b.date ? 1 : -1));
    };
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(HOJE);
    const r = janela({
      consultas: lista,
      definir_conduta: (a) => {
        const t = String(a.texto).trim();
        if (t === "") delete planos[String(a.data)];
        else planos[String(a.data)] = t;
        return null;
      },
    });
    return { ...r, planos };
  }
  const definidas = (chamadas: { nome: string; argumentos: Record<string, unknown> }[]) =>
    chamadas.filter((c) => c.nome === "definir_conduta").map((c) => [c.argumentos.data, c.argumentos.texto]);
  const pergunta = () => ({
    titulo: texto("[role=alertdialog] h2"),
    linhas: [...document.querySelectorAll("[role=alertdialog] .linha-da-pergunta")].map((l) => l.textContent),
    botoes: [...document.querySelectorAll("[role=alertdialog] button")].map((b) => b.textContent),
  });

  test("na aba da última consulta, sem conduta nela: guardada para hoje, e a aba de hoje aparece com ela", async () => {
    const { chamadas, planos } = comCondutas(null);
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    expect(texto(".conduta-de-hoje")).toBe(
      "Nada guardado hoje (27/03/2025) ainda: uma conduta nova guardada aqui fica como a de hoje, e a consulta de 20/03/2025 fica com a sua.",
    );
    fireEvent.change(campo(), { target: { value: "Meia 20-30 mmHg. Retorno em 3 meses." } });
    fireEvent.click(guardar());
    await assentar();
    expect(document.querySelector("[role=alertdialog]")).toBeNull();
    expect(definidas(chamadas)).toEqual([["2025-03-27", "Meia 20-30 mmHg. Retorno em 3 meses."]]);
    expect(planos["2025-03-20"]).toBeUndefined();
    expect(screen.getByText("Guardada como a conduta de hoje (27/03/2025); a de 20/03/2025 ficou como estava.")).toBeTruthy();
    expect([...document.querySelectorAll(".abas-medidas button")].map((b) => b.textContent)).toEqual([
      "27/03/2025",
      "20/03/2025",
      "10/02/2025",
    ]);
    expect(texto(".abas-medidas .ativa")).toBe("27/03/2025");
    expect(campo().value).toBe("Meia 20-30 mmHg. Retorno em 3 meses.");
    expect(document.querySelector(".conduta-de-hoje")).toBeNull();
    // The visit's tab shows its own plan: none.
    fireEvent.click(aba("20/03/2025"));
    expect(campo().value).toBe("");
  });

  test("na aba da última consulta, com conduta guardada: a pergunta mostra as duas; hoje, substituir ou nada", async () => {
    const { chamadas, planos } = comCondutas("Meia 20-30 mmHg.");
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    expect(campo().value).toBe("Meia 20-30 mmHg.");
    fireEvent.change(campo(), { target: { value: "Drenagem e retorno em 2 meses." } });
    fireEvent.click(guardar());
    await assentar();
    expect(pergunta()).toEqual({
      titulo: "Guardar como a conduta de hoje?",
      linhas: ["Guardada na consulta de 20/03/2025: “Meia 20-30 mmHg.”", "Digitada agora: “Drenagem e retorno em 2 meses.”"],
      botoes: ["Guardar como a conduta de hoje (27/03/2025)", "Substituir a de 20/03/2025", "Cancelar"],
    });
    expect(document.activeElement?.textContent).toBe("Cancelar");
    fireEvent.click(screen.getByText("Cancelar"));
    await assentar();
    expect(definidas(chamadas)).toEqual([]);
    expect(campo().value).toBe("Drenagem e retorno em 2 meses.");

    fireEvent.click(guardar());
    await assentar();
    fireEvent.click(screen.getByText("Guardar como a conduta de hoje (27/03/2025)"));
    await assentar();
    expect(definidas(chamadas)).toEqual([["2025-03-27", "Drenagem e retorno em 2 meses."]]);
    expect(planos["2025-03-20"]).toBe("Meia 20-30 mmHg.");
    expect(texto(".abas-medidas .ativa")).toBe("27/03/2025");
    fireEvent.click(aba("20/03/2025"));
    expect(campo().value).toBe("Meia 20-30 mmHg.");
  });

  test("na aba escolhida de uma consulta anterior com conduta: substituir só pela pergunta; apagar também pergunta", async () => {
    const { chamadas, planos } = comCondutas("Meia 20-30 mmHg.");
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.click(aba("10/02/2025"));
    expect(campo().value).toBe("Drenagem semanal.");
    expect(document.querySelector(".conduta-de-hoje")).toBeNull();
    fireEvent.change(campo(), { target: { value: "Drenagem quinzenal." } });
    fireEvent.click(guardar());
    await assentar();
    expect(pergunta()).toEqual({
      titulo: "Substituir a conduta da consulta de 10/02/2025?",
      linhas: ["Guardada na consulta de 10/02/2025: “Drenagem semanal.”", "Digitada agora: “Drenagem quinzenal.”"],
      botoes: ["Substituir a de 10/02/2025", "Guardar como a conduta de hoje (27/03/2025)", "Cancelar"],
    });
    fireEvent.click(screen.getByText("Substituir a de 10/02/2025"));
    await assentar();
    expect(definidas(chamadas)).toEqual([["2025-02-10", "Drenagem quinzenal."]]);
    expect(planos["2025-02-10"]).toBe("Drenagem quinzenal.");
    expect(texto(".abas-medidas .ativa")).toBe("10/02/2025");

    fireEvent.change(campo(), { target: { value: "  " } });
    fireEvent.click(guardar());
    await assentar();
    expect(pergunta()).toEqual({
      titulo: "Apagar a conduta da consulta de 10/02/2025?",
      linhas: ["Guardada na consulta de 10/02/2025: “Drenagem quinzenal.”", "Digitada agora: nada."],
      botoes: ["Apagar a de 10/02/2025", "Cancelar"],
    });
    fireEvent.click(screen.getByText("Cancelar"));
    await assentar();
    expect(planos["2025-02-10"]).toBe("Drenagem quinzenal.");
  });

  test("só espaços a mais na conduta da consulta: fica a dela, sem pergunta e sem conduta de hoje", async () => {
    const { chamadas } = comCondutas("Meia 20-30 mmHg.");
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.change(campo(), { target: { value: "Meia 20-30 mmHg.  " } });
    fireEvent.click(guardar());
    await assentar();
    expect(document.querySelector("[role=alertdialog]")).toBeNull();
    expect(definidas(chamadas)).toEqual([["2025-03-20", "Meia 20-30 mmHg.  "]]);
  });

  test("na aba escolhida de uma consulta anterior sem conduta: guardada para ela, sem pergunta", async () => {
    const { chamadas } = comCondutas(null);
    render(<SecaoDeLaudo sexo={null} nome="Ana" cabecalho={vazio} />);
    await assentar();
    fireEvent.click(aba("10/02/2025"));
    fireEvent.click(aba("20/03/2025"));
    expect(document.querySelector(".conduta-de-hoje")).toBeNull();
    fireEvent.change(campo(), { target: { value: "Meia 20-30 mmHg." } });
    fireEvent.click(guardar());
    await assentar();
    expect(document.querySelector("[role=alertdialog]")).toBeNull();
    expect(definidas(chamadas)).toEqual([["2025-03-20", "Meia 20-30 mmHg."]]);
  });
});
