import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, test } from "vitest";

import { instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { FOTOS_RECUSADAS, SecaoDeFotos, SEM_NOME, SEM_PASTA_DE_PACIENTES } from "./SecaoDeFotos";
import type { SessaoDeFotos } from "./types";

const assentar = () => act(async () => {});
const texto = (css: string) => document.querySelector(css)?.textContent ?? null;
const textos = (css: string) => [...document.querySelectorAll(css)].map((e) => e.textContent);
const painelDaRemocao = () =>
  [...document.querySelectorAll(".painel")].find((p) => p.querySelector("h2")?.textContent === "Tirar este paciente da lista");
const botoes = () => textos(".painel-cabecalho button");

const foto = (name: string, modified: string | null = "2025-03-21T01:30:00+00:00") => ({
  path: `/p/Ana/${name}`,
  name,
  modified,
  sizeBytes: 10,
});

function janela(respostas: Record<string, Responder>) {
  return instalarJanelaFalsa({
    estado_da_nuvem: () => ({ total: 0, pending: 0, names: [] }),
    sessoes_de_fotos: () => [],
    conferir_remocao: () => ({ plan: "archive", files: 2, records: 3 }),
    ...respostas,
  });
}

describe("seção de fotos", () => {
  test("outro nome não mostra as fotos nem a pasta do anterior; a falha dele aparece sozinha", async () => {
    janela({
      pasta_do_paciente: ({ nome }) => {
        if (nome === "Paulo") throw "não consegui ler /p/Paulo: permissão negada";
        return { path: "/p/Ana", exists: true, folderName: "Ana" };
      },
      listar_fotos: () => [foto("2025-03-20 frente.jpg")],
    });

    const { rerender } = render(<SecaoDeFotos nome="Ana" />);
    await assentar();
    expect(textos(".galeria span")).toEqual(["2025-03-20 frente.jpg"]);
    expect(texto(".painel h2")).toBe("Pasta de Ana");

    rerender(<SecaoDeFotos nome="Paulo" />);
    const nadaDaAna = () => {
      expect(document.querySelector(".galeria")).toBeNull();
      expect(texto(".painel h2")).toBe("Fotos do paciente");
      expect(botoes()).toEqual([]);
    };
    nadaDaAna();
    await assentar();
    nadaDaAna();
    expect(textos(".painel > .avisos")).toEqual(["não consegui ler /p/Paulo: permissão negada"]);

    // Back to Ana: her folder again, without his error.
    rerender(<SecaoDeFotos nome="Ana" />);
    await assentar();
    expect(textos(".galeria span")).toEqual(["2025-03-20 frente.jpg"]);
    expect(textos(".painel > .avisos")).toEqual([]);
  });

  test("nome em branco: título, o pedido do nome e mais nada", async () => {
    janela({ pasta_do_paciente: () => null });
    render(<SecaoDeFotos nome="  " />);
    await assentar();
    expect(texto(".painel h2")).toBe("Fotos do paciente");
    expect(textos(".painel > p")).toEqual([SEM_NOME]);
    expect(document.querySelectorAll("button, .painel + .painel")).toHaveLength(0);
  });

  test("nome sem pasta de pacientes (ou só de interrogações): o aviso, sem linha da pasta", async () => {
    janela({ pasta_do_paciente: () => null });
    render(<SecaoDeFotos nome="???" />);
    await assentar();
    expect(textos(".painel > p")).toEqual([SEM_PASTA_DE_PACIENTES]);
    expect(document.querySelector(".painel > p")?.className).toBe("avisos");
  });

  test("paciente sem pasta: criar pasta traz os botões, o texto vazio e a remoção", async () => {
    let existe = false;
    const { chamadas } = janela({
      pasta_do_paciente: () => ({ path: "/p/Ze", exists: existe, folderName: "Ze" }),
      criar_pasta_do_paciente: () => {
        existe = true;
        return { path: "/p/Ze", exists: true, folderName: "Ze" };
      },
      listar_fotos: () => [],
      conferir_remocao: () => (existe ? { plan: "delete", files: 0, records: 0 } : null),
    });
    render(<SecaoDeFotos nome="Zé" />);
    await assentar();
    expect(texto(".painel h2")).toBe("Pasta de Ze");
    expect(texto(".painel > .nota")).toBe("/p/Ze · ainda não existe");
    expect(botoes()).toEqual(["Criar pasta"]);
    fireEvent.click(screen.getByText("Criar pasta"));
    await assentar();
    expect(botoes()).toEqual(["Abrir pasta", "Atualizar"]);
    expect(texto(".painel > .pendente")).toBe("Nenhuma imagem nesta pasta ainda.");
    // The photos are not asked again after creating the folder.
    expect(chamadas.filter((c) => c.nome === "listar_fotos")).toHaveLength(0);
    expect(painelDaRemocao()?.querySelector(".nota")?.textContent).toBe("A pasta está vazia: ela pode ser apagada.");
  });

  test("a galeria: nome, dia local, e a foto ampliada que fecha com Esc ou clique", async () => {
    janela({
      pasta_do_paciente: () => ({ path: "/p/Ana", exists: true, folderName: "Ana" }),
      listar_fotos: () => [foto("2025-03-20 frente.jpg"), foto("sem data.png", null)],
      estado_da_nuvem: () => ({ total: 3, pending: 1, names: ["x.jpg"] }),
    });
    render(<SecaoDeFotos nome="Ana" />);
    await assentar();
    expect(
      [...document.querySelectorAll(".galeria .miniatura")].map((m) => [
        m.querySelector("img")!.getAttribute("src"),
        m.querySelector("img")!.getAttribute("alt"),
        m.textContent,
      ]),
    ).toEqual([
      ["appimg://localhost/p/Ana/2025-03-20%20frente.jpg", "2025-03-20 frente.jpg", "2025-03-20 frente.jpg20/03/2025"],
      ["appimg://localhost/p/Ana/sem%20data.png", "sem data.png", "sem data.png"],
    ]);
    expect(texto(".painel > .nota + .nota")).toBe("1 arquivo ainda está na nuvem e está sendo baixado: x.jpg");
    fireEvent.click(document.querySelectorAll(".miniatura")[1]);
    const camada = document.querySelector<HTMLElement>(".ampliada")!;
    expect(document.activeElement).toBe(camada);
    expect(camada.textContent).toBe("sem data.png · clique para fechar");
    fireEvent.keyDown(camada, { key: "Escape" });
    expect(document.querySelector(".ampliada")).toBeNull();
    fireEvent.click(document.querySelectorAll(".miniatura")[0]);
    fireEvent.click(document.querySelector(".ampliada img")!);
    expect(document.querySelector(".ampliada")).toBeNull();
  });

  test("as fotos que podem ser de outro paciente não aparecem; cada uma diz por quê e onde está o outro nome", async () => {
    const ligada = "o arquivo /p/Ana/a.jpg é o mesmo arquivo que /p/Bia/b.jpg, na pasta de outro paciente (link físico)";
    const atalho = "o arquivo /p/Ana/c.jpg é um atalho (link simbólico) para /p/Bia/c.jpg";
    janela({
      pasta_do_paciente: () => ({ path: "/p/Ana", exists: true, folderName: "Ana" }),
      listar_fotos: () => [foto("2025-03-20 frente.jpg"), { name: "a.jpg", problem: ligada }, { name: "c.jpg", problem: atalho }],
    });
    render(<SecaoDeFotos nome="Ana" />);
    await assentar();
    expect(textos(".galeria span")).toEqual(["2025-03-20 frente.jpg"]);
    expect(document.querySelectorAll(".galeria img")).toHaveLength(1);
    expect(texto(".painel > .avisos.fotos-recusadas > p")).toBe(FOTOS_RECUSADAS);
    expect(textos(".fotos-recusadas li")).toEqual([ligada, atalho]);
  });

  test("só fotos recusadas: a razão de cada uma, sem dizer que a pasta não tem imagem", async () => {
    const ligada = "o arquivo /p/Ana/a.jpg é o mesmo arquivo que /p/Bia/b.jpg, na pasta de outro paciente (link físico)";
    janela({
      pasta_do_paciente: () => ({ path: "/p/Ana", exists: true, folderName: "Ana" }),
      listar_fotos: () => [{ name: "a.jpg", problem: ligada }],
    });
    render(<SecaoDeFotos nome="Ana" />);
    await assentar();
    expect(document.querySelector(".galeria")).toBeNull();
    expect(textos(".fotos-recusadas li")).toEqual([ligada]);
    expect(texto(".painel > .pendente")).toBeNull();
  });

  test("pasta vazia com arquivos na nuvem; a falha da carga aparece como erro", async () => {
    janela({
      pasta_do_paciente: () => ({ path: "/p/Ana", exists: true, folderName: "Ana" }),
      listar_fotos: () => {
        throw "não consegui ler a pasta /p/Ana";
      },
      estado_da_nuvem: () => ({ total: 8, pending: 8, names: ["1", "2", "3", "4", "5", "6", "7", "8"] }),
    });
    render(<SecaoDeFotos nome="Ana" />);
    await assentar();
    expect(texto(".painel > .avisos")).toBe("não consegui ler a pasta /p/Ana");
    expect(texto(".painel > .pendente")).toBe("As imagens desta pasta ainda estão descendo da nuvem.");
    expect(textos(".painel > .nota")[1]).toBe("8 arquivos ainda estão na nuvem e estão sendo baixados: 1, 2, 3, 4, 5, 6…");
  });
});

describe("comparar fotos", () => {
  const sessoes: SessaoDeFotos[] = [
    { date: "2025-03-20", photos: [{ path: "/p/a", name: "a.jpg", view: "front" }] },
    {
      date: "2025-02-10",
      photos: [
        { path: "/p/b", name: "b.jpg", view: "side" },
        { path: "/p/c", name: "c.jpg", view: null },
      ],
    },
    { date: "2024-12-01", photos: [{ path: "/p/d", name: "d.jpg", view: "side" }] },
  ];
  const colunas = () =>
    [...document.querySelectorAll(".duas-colunas > div")].map((c) => [
      c.querySelector(".nota")!.textContent,
      [...c.querySelectorAll("figcaption")].map((f) => f.textContent).join(",") || c.querySelector(".pendente")?.textContent,
    ]);

  function montar(lista: SessaoDeFotos[]) {
    janela({ pasta_do_paciente: () => ({ path: "/p/Ana", exists: true, folderName: "Ana" }), listar_fotos: () => [], sessoes_de_fotos: () => lista });
    render(<SecaoDeFotos nome="Ana" />);
    return assentar();
  }

  test("um dia só de fotos: sem comparação", async () => {
    await montar(sessoes.slice(0, 1));
    expect(screen.queryByText("Comparar fotos")).toBeNull();
  });

  test("sem escolha: a mais antiga à esquerda, a mais nova à direita; Perfil filtra", async () => {
    await montar(sessoes);
    expect(colunas()).toEqual([
      ["01/12/2024", "Perfil"],
      ["20/03/2025", "Frente"],
    ]);
    const [de, , vista] = [...document.querySelectorAll<HTMLSelectElement>(".escolha-datas select")];
    expect([...vista.options].map((o) => o.textContent)).toEqual(["todas", "Frente", "Perfil"]);
    fireEvent.change(de, { target: { value: "2025-02-10" } });
    expect(colunas()).toEqual([
      ["10/02/2025", "Perfil,c.jpg"],
      ["20/03/2025", "Frente"],
    ]);
    fireEvent.change(vista, { target: { value: "side" } });
    expect(colunas()).toEqual([
      ["10/02/2025", "Perfil"],
      ["20/03/2025", "Sem foto desta vista."],
    ]);
  });
});

describe("tirar da lista", () => {
  function montar(remover: Responder) {
    let existe = true;
    const { chamadas } = janela({
      pasta_do_paciente: () => ({ path: "/p/Ana", exists: existe, folderName: "Ana" }),
      listar_fotos: () => [foto("a.jpg")],
      remover_paciente: (a) => {
        const r = remover(a);
        existe = false;
        return r;
      },
    });
    render(<SecaoDeFotos nome=" Ana " />);
    return { chamadas, pronto: assentar() };
  }

  test("confirmação que não confere: fica aberta com o texto e a recusa", async () => {
    const { pronto } = montar(() => {
      throw "digite o nome do paciente para confirmar";
    });
    await pronto;
    expect(painelDaRemocao()?.querySelector(".nota")?.textContent).toBe(
      "A pasta tem 2 arquivos e 3 exames guardados. Nada é apagado: a pasta vai para “Arquivados”, dentro da pasta de pacientes.",
    );
    fireEvent.click(screen.getByText("Arquivar paciente…"));
    const campo = screen.getByPlaceholderText("Nome do paciente") as HTMLInputElement;
    expect(document.activeElement).toBe(campo);
    expect(painelDaRemocao()?.querySelector(".avisos")?.textContent).toBe(
      "O paciente sai da lista; a pasta continua no disco, em “Arquivados”. Digite Ana para confirmar.",
    );
    expect((screen.getByText("Arquivar") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(campo, { target: { value: "Bia" } });
    fireEvent.click(screen.getByText("Arquivar"));
    await assentar();
    expect([...painelDaRemocao()!.querySelectorAll(".avisos")].map((a) => a.textContent)).toContain("digite o nome do paciente para confirmar");
    expect((screen.getByPlaceholderText("Nome do paciente") as HTMLInputElement).value).toBe("Bia");
  });

  test("confirmado: arquiva com o texto digitado e a pasta some com o painel", async () => {
    const { chamadas, pronto } = montar(() => "Ana foi para Arquivados.");
    await pronto;
    fireEvent.click(screen.getByText("Arquivar paciente…"));
    fireEvent.change(screen.getByPlaceholderText("Nome do paciente"), { target: { value: "ana " } });
    fireEvent.click(screen.getByText("Arquivar"));
    await assentar();
    await assentar();
    expect(chamadas.find((c) => c.nome === "remover_paciente")?.argumentos).toEqual({ nome: " Ana ", confirmacao: "ana " });
    expect(botoes()).toEqual(["Criar pasta"]);
    expect(screen.queryByText("Tirar este paciente da lista")).toBeNull();
    expect(document.querySelector(".galeria")).toBeNull();
  });

  test("Cancelar fecha e esvazia o campo", async () => {
    const { pronto } = montar(() => null);
    await pronto;
    fireEvent.click(screen.getByText("Arquivar paciente…"));
    fireEvent.change(screen.getByPlaceholderText("Nome do paciente"), { target: { value: "x" } });
    fireEvent.click(screen.getByText("Cancelar"));
    fireEvent.click(screen.getByText("Arquivar paciente…"));
    expect((screen.getByPlaceholderText("Nome do paciente") as HTMLInputElement).value).toBe("");
  });
});
