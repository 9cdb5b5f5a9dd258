import { useCallback, useEffect, useRef, useState } from "react";

import { enderecoDoArquivo, invocar, mensagemDoErro } from "../../bridge/bridge";
import type { Prefs, ReportHeader } from "../../bridge/types";
import { DURACAO_DO_AVISO_MS } from "../../kit/command_hooks";
import { OPCOES_DE_RETORNO, PREFERENCIAS_PADRAO } from "../../kit/constants";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import "./config.css";
import { PainelDaLeituraPorIa } from "./PainelDaLeituraPorIa";
import { PainelDaTranscricao } from "./PainelDaTranscricao";
import { PainelDoBanco } from "./PainelDoBanco";
import { PainelDoModeloEstruturado } from "./PainelDoModeloEstruturado";
import { PainelDoProntuarioPorIa } from "./PainelDoProntuarioPorIa";
import { PainelDosModelosDeConduta } from "./PainelDosModelosDeConduta";
import { PainelDosTermosDaTranscricao } from "./PainelDosTermosDaTranscricao";
import { PainelSobre } from "./PainelSobre";
import { abrirDialogoDePasta } from "../../kit/dialog";

export type PropsDaSecaoDeConfiguracoes = { aoMudarPrefs: (p: Prefs) => void };

// Saves a part of the preferences; true when the program stored it.
export type Gravar = (parte: Partial<Prefs>) => Promise<boolean>;

const CAMPOS_DO_CABECALHO: readonly { chave: Exclude<keyof ReportHeader, "logoPath">; rotulo: string; dica: string }[] = [
  { chave: "clinic", rotulo: "Clínica", dica: "Nome que aparece em destaque no alto do laudo." },
  { chave: "clinician", rotulo: "Médico", dica: "Como o nome deve sair no laudo." },
  { chave: "credential", rotulo: "Registro", dica: "CRM e RQE, por exemplo: CRM-SP 12345 · RQE 6789." },
  { chave: "address", rotulo: "Endereço", dica: "Uma linha." },
  { chave: "contact", rotulo: "Contato", dica: "Telefone, site ou e-mail, numa linha só." },
];

const EXTENSOES_DO_LOGO = ["png", "jpg", "jpeg", "webp", "gif"];

export function SecaoDeConfiguracoes({ aoMudarPrefs }: PropsDaSecaoDeConfiguracoes) {
  const [prefs, setPrefs] = useState<Prefs>(PREFERENCIAS_PADRAO);
  const [copia, setCopia] = useState<ReportHeader>(PREFERENCIAS_PADRAO.reportHeader);
  const [versao, setVersao] = useState("");
  const [erro, setErro] = useState<string | null>(null);
  const [salvo, setSalvo] = useState(false);
  const vivo = useRef(true);
  const relogio = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    vivo.current = true;
    invocar<Prefs>("ler_preferencias").then(
      (p) => {
        if (!vivo.current) return;
        setPrefs(p);
        setCopia(p.reportHeader);
      },
      (e: unknown) => {
        if (vivo.current) setErro(mensagemDoErro(e));
      },
    );
    invocar<string>("plugin:app|version").then(
      (v) => {
        if (vivo.current) setVersao(v);
      },
      () => {},
    );
    return () => {
      vivo.current = false;
      clearTimeout(relogio.current);
    };
  }, []);

  const gravarTudo = useCallback(
    async (p: Prefs): Promise<boolean> => {
      let guardadas: Prefs;
      try {
        guardadas = await invocar<Prefs>("salvar_preferencias", { preferencias: p });
      } catch (e) {
        if (vivo.current) setErro(mensagemDoErro(e));
        return false;
      }
      if (!vivo.current) return true;
      setPrefs(guardadas);
      setCopia(guardadas.reportHeader);
      aoMudarPrefs(guardadas);
      setErro(null);
      setSalvo(true);
      clearTimeout(relogio.current);
      relogio.current = setTimeout(() => setSalvo(false), DURACAO_DO_AVISO_MS);
      return true;
    },
    [aoMudarPrefs],
  );

  // Every panel replaces only its own part of what was last stored.
  const gravar: Gravar = useCallback((parte) => gravarTudo({ ...prefs, ...parte }), [gravarTudo, prefs]);

  const escolherLogo = async () => {
    let caminho: unknown;
    try {
      caminho = await invocar("plugin:dialog|open", {
        title: "Imagem do logotipo",
        filters: [{ name: "Imagens", extensions: EXTENSOES_DO_LOGO }],
      });
    } catch (e) {
      setErro(mensagemDoErro(e));
      return;
    }
    if (typeof caminho === "string") await gravar({ reportHeader: { ...copia, logoPath: caminho } });
  };

  const escolherPasta = async () => {
    let pasta: string | null;
    try {
      pasta = await abrirDialogoDePasta("Pasta onde ficam os pacientes");
    } catch (e) {
      setErro(mensagemDoErro(e));
      return;
    }
    if (pasta !== null) await gravar({ patientsFolder: pasta });
  };

  const abrirPasta = () => {
    invocar("abrir_pasta", { nome: "" }).catch((e: unknown) => {
      if (vivo.current) setErro(mensagemDoErro(e));
    });
  };

  const cabecalhoMudou = JSON.stringify(copia) !== JSON.stringify(prefs.reportHeader);
  const logo = prefs.reportHeader.logoPath;

  return (
    <div className="colunas colunas-largas configuracoes">
      <Painel
        titulo="Cabeçalho do laudo"
        acao={
          cabecalhoMudou ? (
            <button type="button" onClick={() => void gravar({ reportHeader: copia })}>
              Salvar
            </button>
          ) : salvo ? (
            <span className="nota">Salvo.</span>
          ) : null
        }
      >
        {erro && <p className="avisos">{erro}</p>}
        <p className="nota">
          Sai no alto de todo laudo impresso ou salvo em PDF. Deixe em branco o que não quiser mostrar.
        </p>
        <div className="grade-campos">
          {CAMPOS_DO_CABECALHO.map((c) => (
            <CampoNumerico
              key={c.chave}
              texto
              rotulo={c.rotulo}
              dica={c.dica}
              valor={copia[c.chave]}
              aoMudar={(t) => setCopia((atual) => ({ ...atual, [c.chave]: t }))}
            />
          ))}
        </div>
        <div className="logo-atual">
          {logo && <img src={enderecoDoArquivo(logo)} alt="Logotipo" />}
          <button type="button" className="secundario" onClick={() => void escolherLogo()}>
            {logo ? "Trocar logotipo…" : "Escolher logotipo…"}
          </button>
          {logo && (
            <button
              type="button"
              className="secundario"
              onClick={() => void gravar({ reportHeader: { ...copia, logoPath: null } })}
            >
              Remover
            </button>
          )}
        </div>
      </Painel>

      <div className="colunas-empilhadas">
        <Painel
          titulo="Pasta dos pacientes"
          acao={
            <span className="acoes-do-painel">
              <button type="button" onClick={() => void escolherPasta()}>
                {prefs.patientsFolder ? "Trocar…" : "Escolher…"}
              </button>
              {prefs.patientsFolder && (
                <button type="button" className="secundario" onClick={abrirPasta}>
                  Abrir
                </button>
              )}
            </span>
          }
        >
          <p className="nota">
            Cada paciente ganha uma subpasta com o próprio nome, sem acentos, onde ficam as fotos e o histórico.
          </p>
          <LinhaDoLaudo
            rotulo="Pasta atual"
            valor={prefs.patientsFolder ?? "nenhuma"}
            nota={prefs.patientsFolder ? undefined : "Escolha uma pasta para usar fotos e histórico."}
          />
        </Painel>

        <Painel titulo="Foto no laudo">
          <label className="marcador">
            <input
              type="checkbox"
              checked={prefs.photoInReport}
              onChange={(e) => void gravar({ photoInReport: e.target.checked })}
            />
            Incluir a foto da consulta no laudo
          </label>
          <p className="nota">
            Desligado, o laudo sai como sempre saiu. Ligado, entra uma foto por laudo: a de frente daquela consulta, ou a
            primeira do dia quando não houver. Laudo com foto é documento identificável e costuma circular — ligue
            sabendo disso e com o consentimento da paciente.
          </p>
        </Painel>

        <PainelDaTranscricao transcricao={prefs.transcricao} aoGravar={gravar} />
        <PainelDaLeituraPorIa ia={prefs.ia} aoGravar={gravar} />
        <PainelDoModeloEstruturado transcricao={prefs.transcricao} ia={prefs.ia} aoGravar={gravar} />
        <PainelDosTermosDaTranscricao transcricao={prefs.transcricao} aoGravar={gravar} />
        <PainelDoProntuarioPorIa transcricao={prefs.transcricao} ia={prefs.ia} aoGravar={gravar} />
        <PainelDoBanco />
        <PainelDosModelosDeConduta modelos={prefs.planTemplates} aoGravar={gravar} />

        <Painel titulo="Lembrete de reavaliação">
          <p className="nota">
            Intervalo usado quando nada foi combinado com o paciente. No histórico de cada um dá para mudar só para ele.
            O app avisa a partir de um mês antes do prazo.
          </p>
          <label className="campo">
            <span>Reavaliar a cada</span>
            <select
              value={prefs.followUpMonths ?? 6}
              onChange={(e) => void gravar({ followUpMonths: Number(e.target.value) })}
            >
              {OPCOES_DE_RETORNO.map((o) => (
                <option key={o.valor} value={o.valor}>
                  {o.rotulo}
                </option>
              ))}
            </select>
          </label>
        </Painel>

        <PainelSobre versao={versao} />
      </div>
    </div>
  );
}
